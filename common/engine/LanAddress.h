// LanAddress.h - the network settings of the LAN board as the user types
// them: IP addresses "a.b.c.d", MAC addresses "XX-XX-XX-XX-XX-XX" and port
// numbers. The parsers take the whole text (blanks around it allowed) and
// store nothing unless all of it reads.
#pragma once

#include <stdint.h>
#include <string>

std::string FormatIpAddress(const uint8_t address[4]);
// 0 for four decimal numbers 0-255 separated by dots, else -1.
int ParseIpAddress(const std::string& text, uint8_t address[4]);

std::string FormatMacAddress(const uint8_t address[6]);
// 0 for six fields of one or two hexadecimal digits separated by '-', else -1.
int ParseMacAddress(const std::string& text, uint8_t address[6]);

// A decimal port number 1-65535.
bool ParsePortNumber(const std::string& text, uint32_t* port);
