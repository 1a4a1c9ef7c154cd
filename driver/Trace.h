// Trace.h - the driver's trace provider and its flags.
#pragma once

#include "WppTrace.h"

// {5BC90C49-6BD8-451C-B732-E93C4FA1513B}
static const GUID WPP_CONTROL_GUID = { 0x5BC90C49, 0x6BD8, 0x451C, { 0xB7, 0x32, 0xE9, 0x3C, 0x4F, 0xA1, 0x51, 0x3B } };
#define TRACE_CONTROL_GUID WPP_CONTROL_GUID

#define TRACE_DRIVER 0x01  // driver entry and cleanup
#define TRACE_DEVICE 0x02  // device add, hardware, configuration, power policy
#define TRACE_POWER  0x04  // D0 entry and exit
#define TRACE_IOCTL  0x08  // I/O control dispatch, pipe information
#define TRACE_WRITE  0x10  // bulk write
#define TRACE_READ   0x20  // bulk read
