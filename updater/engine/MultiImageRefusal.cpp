// MultiImageRefusal.cpp - the cause of a refused multi-area image.
#include "MultiImageRefusal.h"

unsigned MultiImageRefusal(const MultiImageSize& image)
{
    if (image.length == 0)
        return MULTI_REFUSE_EMPTY_FILE;
    if (image.length <= image.romPart)
        return MULTI_REFUSE_TOO_SMALL;
    if (image.fitsFlash)
        return 0;
    // Too many bytes for the flash wherever they start; otherwise it is the
    // named start that places them past its end.
    if (image.length - image.romPart > image.flashEnd || image.start == 0)
        return MULTI_REFUSE_TOO_LARGE;
    return MULTI_REFUSE_INVALID_OFFSET;
}
