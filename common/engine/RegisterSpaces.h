// RegisterSpaces.h - the register spaces of the applications' reads and
// writes, selected by the slave number: anything else is a 7-bit I2C address.
#pragma once

const int SLAVE_CONTROLLER = 0;  // the USB controller's registers
const int SLAVE_FPGA = 8;        // the FPGA's registers (32-bit addresses, big-endian values)
