// BoardIds.h - the USB identity under which the boards enumerate, as the
// driver's installation information binds them. Whoever matches boards by
// their device descriptor (the USB speed probe, the board simulator) takes
// the vendor id from here.
#pragma once

// The boards' own USB vendor id.
#define BOARD_VENDOR_ID 0x33A1u

// A product id the simulated boards use when their profile names none.
#define BOARD_DEFAULT_PRODUCT_ID 0x0200u
