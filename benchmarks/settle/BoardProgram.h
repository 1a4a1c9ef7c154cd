// BoardProgram.h - the benchmark's side that runs in a program of its own:
// the library given loaded, its board opened, and register reads of the
// bytes the board was seeded with. Each prints one line for the benchmark to
// read, or "error ..." when the library cannot be used.
#pragma once

#include <string>

// The register the timed read asks (i2c device 0x10), and what it holds.
#define SETTLE_DEVICE   0x10u
#define SETTLE_REGISTER 0x20u
#define SETTLE_SEEDED   "11223344"
// The register the command after it asks, and what it holds.
#define SETTLE_NEXT_REGISTER 0x60u
#define SETTLE_NEXT_SEEDED   "778899"

// A fresh program's first command and the one after it: "FIRST NEXT
// inStep" in microseconds, or "FIRST NEXT outOfStep first=... next=..."
// with what a read that did not bring its seeded bytes with success
// returned (status:bytes).
int RunReads(const std::wstring& library);
// One register read, as the program that leaves the board in doubt: prints
// "seeded" when it read its seeded bytes with success, else
// "<status in hex>:<the bytes read>".
int RunCause(const std::wstring& library);
// A program that keeps the board open and reads the register once for every
// "go" line on its standard input, until "end" or the input's end: prints
// "ready" once open, then "MICROSECONDS inStep" or "MICROSECONDS
// outOfStep status:bytes" a read.
int RunTurns(const std::wstring& library);
