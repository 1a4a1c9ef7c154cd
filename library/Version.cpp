// Version.cpp - the library's own version text.
#include "LibraryState.h"

#include <stdio.h>
#include <string.h>
#include <vector>

// LoadProductVersion fills this from the module's version resource, and KRX05API_GetVersion hands
// it out. A lookup that fails at any step returns before the copy, so the earlier contents stay.
char g_productVersion[256] = "";

void LoadProductVersion(HMODULE module)
{
    // The block is read from this module's own file, never from whatever file
    // of the same name the search order would find first.
    char path[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(module, path, sizeof(path) - 1);
    // A path that doesn't fit returns the size passed in, here 260, so that value means a cut
    // path.
    if (length == 0 || length >= sizeof(path) - 1)
        return;
    path[length] = '\0';
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0)
        return;
    std::vector<char> block(size + 1, 0);
    if (!GetFileVersionInfoA(path, 0, size, block.data()))
        return;
    WORD* translation = NULL;
    UINT translationSize = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", (void**)&translation, &translationSize) ||
        translation == NULL || translationSize < 2 * sizeof(WORD))
        return;
    char language[16];
    // Only the first language and code page pair is used: 0x0409 and 0x04B0 give "040904b0", the
    // name of the string table to query.
    snprintf(language, sizeof(language), "%04x%04x", translation[0], translation[1]);
    char query[64];
    snprintf(query, sizeof(query), "\\StringFileInfo\\%s\\%s", language, "ProductVersion");
    char* text = NULL;
    UINT textSize = 0;
    if (!VerQueryValueA(block.data(), query, (void**)&text, &textSize) || text == NULL)
        return;
    // The scan stops at textSize, and the cap of 255 leaves room for the terminator.
    size_t n = strnlen(text, textSize);
    if (n > sizeof(g_productVersion) - 1)
        n = sizeof(g_productVersion) - 1;
    memcpy(g_productVersion, text, n);
    g_productVersion[n] = '\0';
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_GetVersion(char* buf)
{
    if (buf == NULL)
        return KRXUSB20_RET_ERROR_PARAM;
    // All 256 bytes are copied however short the text is, so buf must have room for 256.
    memcpy(buf, g_productVersion, sizeof(g_productVersion));
    return KRXUSB20_RET_OK;
}

CKRX05API::CKRX05API() {}
CKRX05API& CKRX05API::operator=(const CKRX05API&)
{
    // Nothing is taken from the other object.
    return *this;
}
CKRX05API& CKRX05API::operator=(CKRX05API&&)
{
    return *this;
}
