// SensorHost.cpp - a capture application in miniature for the sensor plug-in's
// UI tests: it loads sensorplugin.dll from its own folder, gives it one fake
// capture filter (with the extension unit's firmware and the sensor behind
// it) and calls ShowDialog. Its exit code is what ShowDialog returned.
//
//   sensorhost.exe LOG [RRRR=VV ...] [--version FW.MAJOR.MINOR] [--index N] [--fail-get CONTROL ...]
//                  [--unread RRRR]
//
// LOG receives one line "RRRR=VV" (hex) for every write that reaches the
// sensor, as it happens. RRRR=VV arguments preset sensor registers. The host
// passes the filter array {filter, NULL} with filter index N (default 0).
// Each --fail-get makes the unit's gets of that control fail; --unread makes
// the reads of one register never complete.
#include <windows.h>
#include <ole2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ExtensionUnitControls.h"
#include "FakeCaptureFilter.h"
#include "PluginHost.h"

namespace {

HANDLE g_log = INVALID_HANDLE_VALUE;

void LogWrite(const SensorWrite& write)
{
    char line[32];
    int length = snprintf(line, sizeof(line), "%04X=%02X\r\n", write.reg, write.value);
    DWORD written = 0;
    WriteFile(g_log, line, (DWORD)length, &written, NULL);
}

HMODULE LoadBeside(const char* name)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return NULL;
    char* slash = strrchr(path, '\\');
    if (slash == NULL || (size_t)(slash - path) + 1 + strlen(name) >= MAX_PATH)
        return NULL;
    strcpy(slash + 1, name);
    return LoadLibraryA(path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr,
                "usage: sensorhost LOG [RRRR=VV ...] [--version FW.MAJOR.MINOR] [--index N] [--fail-get CONTROL ...] "
                "[--unread RRRR]\n");
        return 255;
    }
    g_log = CreateFileA(argv[1], GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (g_log == INVALID_HANDLE_VALUE)
        return 254;

    CSensorModel sensor;
    CXuFirmware firmware(&sensor);
    int index = 0;
    XuFirmwareFaults faults;
    for (int i = 2; i < argc; ++i) {
        unsigned reg = 0, value = 0, fw = 0, major = 0, minor = 0, control = 0;
        if (strcmp(argv[i], "--index") == 0 && i + 1 < argc)
            index = atoi(argv[++i]);
        else if (strcmp(argv[i], "--fail-get") == 0 && i + 1 < argc && sscanf(argv[++i], "%u", &control) == 1 &&
                 control < 32)
            faults.failGets |= 1u << control;
        else if (strcmp(argv[i], "--unread") == 0 && i + 1 < argc && sscanf(argv[++i], "%x", &reg) == 1)
            faults.unreadRegister = (int)reg;
        else if (strcmp(argv[i], "--version") == 0 && i + 1 < argc &&
                 sscanf(argv[++i], "%u.%u.%u", &fw, &major, &minor) == 3)
            firmware.SetVersion((BYTE)fw, (BYTE)major, (BYTE)minor);
        else if (sscanf(argv[i], "%x=%x", &reg, &value) == 2)
            sensor.Preset((uint16_t)reg, (BYTE)value);
        else
            return 253;
    }
    firmware.SetFaults(faults);
    sensor.SetWriteListener(LogWrite);

    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    HMODULE plugin = LoadBeside("sensorplugin.dll");
    ShowDialogFunction showDialog = plugin ? (ShowDialogFunction)(void*)GetProcAddress(plugin, "ShowDialog") : NULL;
    if (showDialog == NULL)
        return 252;

    CFakeCaptureFilter* filter =
        CFakeCaptureFilter::Create({ { KSNODETYPE_DEV_SPECIFIC, PROPSETID_ExtensionUnit } }, &firmware);
    void* filters[2] = { static_cast<IKsTopologyInfo*>(filter), NULL };
    HostPluginArgs args = { NULL, NULL, filters, index };
    int result = showDialog(&args);

    filter->Release();
    FreeLibrary(plugin);
    CoUninitialize();
    CloseHandle(g_log);
    return result;
}
