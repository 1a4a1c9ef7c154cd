// MultiImageRefusal.cpp - the cause of a refused multi-area image.
#include "MultiImageRefusal.h"

unsigned MultiImageRefusal(const MultiImageSize& image)
{
    if (image.length == 0)
        return MULTI_REFUSE_EMPTY_FILE;
    if (image.fitsFlash)
        return 0;
    // More bytes than the flash holds wherever they start is said as such,
    // whatever else is wrong with the image.
    if (image.length > image.flashEnd)
        return MULTI_REFUSE_TOO_LARGE;
    if (!image.hasParts)
        return MULTI_REFUSE_TOO_SMALL;
    // An FX10 image that does not fit is too large (its flash part goes to
    // 0); otherwise it is the named start that places it past the flash.
    if (image.start == 0)
        return MULTI_REFUSE_TOO_LARGE;
    return MULTI_REFUSE_INVALID_OFFSET;
}
