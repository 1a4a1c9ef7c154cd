// BoardInStep.cpp - built into each library test with the library's own
// build settings (the device record's layout differs between the builds).
#include "LibraryFixture.h"
#include "LibraryState.h"

void BoardInStep()
{
    if (g_pUsbDevice != NULL && g_pUsbDevice->m_exchangeRecord.IsOpen())
        g_pUsbDevice->m_exchangeRecord.Clear();
}
