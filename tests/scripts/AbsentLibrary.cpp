// AbsentLibrary.cpp - the library runprobe_unstartable.exe imports, built into
// a folder of its own where Wine does not look for it.
__declspec(dllexport) int RunProbeAbsentFunction()
{
    return 0;
}
