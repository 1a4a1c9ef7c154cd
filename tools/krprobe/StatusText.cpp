// StatusText.cpp - names of the library's status codes.
#include "StatusText.h"

#include "KRX05API.h"

#include <stdio.h>

// One row per exact code. KrStatusName reads code and name, while meaning appears only in the
// printed table.
struct StatusEntry {
    unsigned int code;
    const char* name;
    const char* meaning;
};

// clang-format off
static const StatusEntry kStatusTable[] = {
    { KRXUSB20_RET_OK, "KRXUSB20_RET_OK", "success" },
    { KRXUSB20_RET_ERROR_OPEN, "KRXUSB20_RET_ERROR_OPEN", "no board at the index, or it could not be opened" },
    { KRXUSB20_RET_ERROR_DOUBLE_OPEN, "KRXUSB20_RET_ERROR_DOUBLE_OPEN", "a board is already open" },
    { KRXUSB20_RET_ERROR_NOT_OPEN, "KRXUSB20_RET_ERROR_NOT_OPEN", "no device record (Init not called)" },
    { KRXUSB20_RET_ERROR_PARAM, "KRXUSB20_RET_ERROR_PARAM", "bad argument" },
    { KRXUSB20_RET_ERROR_COM, "KRXUSB20_RET_ERROR_COM", "communication error" },
    { KRXUSB20_RET_ERROR_NOIDLE, "KRXUSB20_RET_ERROR_NOIDLE", "board not idle" },
    { KRXUSB20_RET_ERROR_FMUPDATE_T, "KRXUSB20_RET_ERROR_FMUPDATE_T", "firmware update failed" },
    { KRXUSB20_RET_ERROR_FPUPDATE_T, "KRXUSB20_RET_ERROR_FPUPDATE_T", "FPGA update failed" },
    { KRXUSB20_RET_ERROR_GSTS2_T, "KRXUSB20_RET_ERROR_GSTS2_T", "status read failed" },
    { KRXUSB20_RET_ERROR_MDATA_T, "KRXUSB20_RET_ERROR_MDATA_T", "board letters refuse the write" },
    { KRXUSB20_RET_ERROR_KRX, "KRXUSB20_RET_ERROR_KRX", "endpoint not in the pipe information" },
};
// clang-format on

std::string KrStatusName(unsigned int status)
{
    // Exact codes are tried first, so a listed code gets its own name even if it would also pass
    // the range test below.
    for (const StatusEntry& entry : kStatusTable) {
        if (entry.code == status)
            return entry.name;
    }
    char text[64];
    // The mask drops the low 20 bits, so a code counts as a Win32 one when its top 12 bits match
    // the base. The remainder is shown in decimal: base + 5 gives "KRXUSB20_RET_ERROR_WIN32 + 5".
    if ((status & 0xFFF00000u) == KRXUSB20_RET_ERROR_WIN32) {
        snprintf(text, sizeof(text), "KRXUSB20_RET_ERROR_WIN32 + %u", status - KRXUSB20_RET_ERROR_WIN32);
        return text;
    }
    // A code that is neither listed nor in the Win32 range still gets a text, its plain decimal
    // value, so the result is never empty.
    snprintf(text, sizeof(text), "%u", status);
    return text;
}

void KrPrintStatusTable()
{
    printf("Status codes:\n");
    for (const StatusEntry& entry : kStatusTable)
        printf("  0x%08X  %-31s %s\n", entry.code, entry.name, entry.meaning);
    // The Win32 codes are a range and not a table row, so their line is written by hand after the
    // loop.
    printf("  0xE0000000 + n  KRXUSB20_RET_ERROR_WIN32  Win32 error n, or device status byte n\n");
}
