// MultiImageRefusal.cpp - the cause of a refused multi-area image.
#include "MultiImageRefusal.h"

unsigned MultiImageRefusal(const MultiImageSize& image)
{
    if (image.length == 0)
        return MULTI_REFUSE_EMPTY_FILE;
    if (!image.hasParts)
        return MULTI_REFUSE_TOO_SMALL;
    if (image.fitsFlash)
        return 0;
    // More bytes than the flash holds wherever they start (an FX10 image
    // that does not fit always is: its flash part goes to 0); otherwise it is
    // the named start that places them past its end.
    if (image.length > image.flashEnd || image.start == 0)
        return MULTI_REFUSE_TOO_LARGE;
    return MULTI_REFUSE_INVALID_OFFSET;
}
