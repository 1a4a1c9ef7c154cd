// The DirectShow base classes of the capture-side filters, in one include.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <strmif.h>
#include <control.h>
#include <uuids.h>
#include <amvideo.h>
#include <dvdmedia.h>
#include <vfwmsgs.h>
#include <evcode.h>

#include "combase.h"
#include "wxutil.h"
#include "mtype.h"
#include "amfilter.h"
#include "ctlutil.h"
#include "source.h"
#include "dllsetup.h"
