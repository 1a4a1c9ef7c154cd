// exchangeloop - another program on the same board: writes four bytes of its
// own to an I2C register and reads them back, again and again, and counts what
// came back.
//
//   exchangeloop REGISTER COUNT [--reopen] [--ready EVENT] [--until EVENT]
//
// --reopen clears the open state first (Close 2), as KRDCtl does at start-up,
// so the program gets the board while another holds it. --ready sets the named
// event once the board is open; --until goes on past COUNT rounds until the
// named event is set. Prints "rounds=N good=N wrong=N failed=N" and exits 0
// when every round read back its own bytes.
#include "KRX05API.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const unsigned kDevice = 0x10;

HANDLE OpenEvent(const char* name)
{
    return name != NULL ? CreateEventA(NULL, TRUE, FALSE, name) : NULL;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: exchangeloop REGISTER COUNT [--reopen] [--ready EVENT] [--until EVENT]\n");
        return 2;
    }
    unsigned reg = (unsigned)strtoul(argv[1], NULL, 0);
    unsigned count = (unsigned)strtoul(argv[2], NULL, 0);
    bool reopen = false;
    const char* readyName = NULL;
    const char* untilName = NULL;
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "--reopen") == 0)
            reopen = true;
        else if (strcmp(argv[i], "--ready") == 0 && i + 1 < argc)
            readyName = argv[++i];
        else if (strcmp(argv[i], "--until") == 0 && i + 1 < argc)
            untilName = argv[++i];
    }
    HANDLE ready = OpenEvent(readyName);
    HANDLE until = OpenEvent(untilName);

    KRX05API_Init();
    if (reopen)
        KRX05API_Close(2);
    unsigned status = KRX05API_OpenEx(2, 0, 0);
    if (status != KRXUSB20_RET_OK) {
        printf("OpenEx gave 0x%08X\n", status);
        KRX05API_End();
        return 1;
    }
    if (ready != NULL)
        SetEvent(ready);

    unsigned rounds = 0, good = 0, wrong = 0, failed = 0;
    while (rounds < count || (until != NULL && WaitForSingleObject(until, 0) != WAIT_OBJECT_0)) {
        unsigned char mine[4] = { (unsigned char)reg, (unsigned char)rounds, (unsigned char)(rounds >> 8), 0xA5 };
        unsigned char back[4] = { 0, 0, 0, 0 };
        ++rounds;
        if (KRX05API_I2CBlockWrite(kDevice, reg, sizeof(mine), mine, 0) != KRXUSB20_RET_OK ||
            KRX05API_I2CBlockRead(kDevice, reg, sizeof(back), back, 0) != KRXUSB20_RET_OK) {
            ++failed;
            continue;
        }
        if (memcmp(mine, back, sizeof(mine)) == 0)
            ++good;
        else
            ++wrong;
    }
    KRX05API_Close(2);
    KRX05API_End();
    printf("rounds=%u good=%u wrong=%u failed=%u\n", rounds, good, wrong, failed);
    return good == rounds ? 0 : 1;
}
