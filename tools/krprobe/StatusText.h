// StatusText.h - names of the library's status codes, for people reading output.
#pragma once

#include <string>

std::string KrStatusName(unsigned int status);
void KrPrintStatusTable();
