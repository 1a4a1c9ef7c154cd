// The filter and pin base classes in one include: CBaseFilter, CBasePin with
// the pin and media-type enumerators, CBaseInputPin, CRenderedInputPin and
// CBaseOutputPin.
#pragma once

#include "basefilter.h"
#include "basepin.h"
#include "enumerators.h"
#include "inputpin.h"
#include "renderedinputpin.h"
#include "outputpin.h"
