// The LAN source's class id.
#pragma once

#include <windows.h>
#include <objbase.h>

// {8EEE6DB8-A7B3-416F-B16C-28A3ADCCD56E}
extern "C" const CLSID CLSID_ZelLanVideoSource;
