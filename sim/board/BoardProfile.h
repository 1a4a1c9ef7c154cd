// BoardProfile.h - one simulated board as a profile file describes it.
//
// Profile file: one board per line,
//   board NAME key=value key=value ...
// '#' starts a comment. Keys (all optional):
//   model=TEXT        label shown by "list" (no spaces)
//   version=HEX       version reply bytes, e.g. 05020100 (firmware, FPGA minor, FPGA major, ...)
//   letters=TEXT      FPGA board letters (up to 4; missing letters are 0)
//   fx10=TEXT         FX10 controller with these letters in register 4 (empty: FX10 without letters)
//   fx10fw=HEX        FX10 register 0 (4 bytes), default 00010000
//   link=N            FX10 register 0x14 byte 3 (5: USB 3.2 Gen 2, 3: Gen 1), default 3
//   subflag=0|1       FPGA register 0xFE0008 (default 1)
//   number=N          board number, bits 5-3 of byte 3 of FPGA register 0x8000000 (0-7)
//   flash=2M|16M      SPI flash size (default 16M)
//   speed=super|high  USB speed (maximum packet 1024 or 512)
//   wake=yes|no       remote-wake capability (default yes)
//   vid=HEX pid=HEX bcdusb=HEX   device descriptor (default BOARD_VENDOR_ID, 0x0200, 0x0300/0x0210)
//   i2c=HEX,HEX,...   I2C register devices (8-bit registers) besides the EEPROM at 0x51
//   attached=yes|no   attached when the host starts (default yes)
//   restartdelay=MS   time off the bus after a restart (default 300)
//   port=N[.N...]     where the board sits in the USB tree: root-hub port, then the
//                     ports of external hubs in between (default: the first free root port)
//   novendor=yes noep84=yes   USB shape faults
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

// Ports of the simulated root hub and of every external hub.
#define SIM_HUB_PORTS 4

struct BoardProfile {
    std::string name;
    std::string model = "board";
    std::vector<uint8_t> version = { 0x05, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
    uint8_t letters[4] = { 0, 0, 0, 0 };
    bool fx10 = false;
    uint8_t fx10Letters[4] = { 0, 0, 0, 0 };
    uint8_t fx10Firmware[4] = { 0x00, 0x01, 0x00, 0x00 };
    uint8_t link = 3;
    int subFlag = 1;
    int boardNumber = 0;
    uint32_t flashSize = 16u * 1024u * 1024u;
    bool superSpeed = true;
    bool remoteWake = true;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t bcdUsb = 0;  // 0: by speed
    std::vector<uint8_t> i2cDevices = { 0x10 };
    bool attached = true;
    uint32_t restartDelayMs = 300;
    std::vector<uint8_t> port;  // empty: the first free root-hub port
    bool noVendorInterface = false;
    bool noEndpoint84 = false;
};

// Applies "key=value" words to a profile; false with a message on a bad word.
bool ApplyBoardWords(BoardProfile* profile, const std::vector<std::string>& words, std::string* error);
// Reads a profile file; false with a message naming the line on failure.
bool LoadBoardProfiles(const std::string& path, std::vector<BoardProfile>* boards, std::string* error);
std::vector<std::string> SplitWords(const std::string& line);
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* bytes);
bool ParseNumber(const std::string& text, unsigned long long* value);
