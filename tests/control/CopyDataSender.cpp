// krcopydata - sends one WM_COPYDATA request to KRDCtl's main window (window
// class "KRDCtl"), as a capture program does, and prints the answer.
//
//   krcopydata DWDATA HEXBYTES     e.g. krcopydata 103 005010AABBCC
//   krcopydata DWDATA -            no data (cbData 0)
//
// Prints the SendMessageTimeout result as a signed number. Exit status 0 when
// answered, 1 on bad arguments, 2 when no window was found, 3 on a time-out.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool ParseHex(const char* text, std::vector<unsigned char>& bytes)
{
    if (std::strcmp(text, "-") == 0)
        return true;
    const size_t length = std::strlen(text);
    if (length % 2 != 0)
        return false;
    for (size_t i = 0; i < length; i += 2) {
        char pair[3] = { text[i], text[i + 1], 0 };
        char* end = NULL;
        const unsigned long value = std::strtoul(pair, &end, 16);
        if (*end != '\0')
            return false;
        bytes.push_back((unsigned char)value);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<unsigned char> bytes;
    if (argc != 3 || !ParseHex(argv[2], bytes)) {
        std::fprintf(stderr, "usage: krcopydata DWDATA HEXBYTES|-\n");
        return 1;
    }
    HWND window = ::FindWindowA("KRDCtl", NULL);
    if (!window) {
        std::fprintf(stderr, "no KRDCtl window\n");
        return 2;
    }
    COPYDATASTRUCT request;
    request.dwData = (ULONG_PTR)std::strtoul(argv[1], NULL, 0);
    request.cbData = (DWORD)bytes.size();
    request.lpData = bytes.empty() ? NULL : bytes.data();
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutA(window, WM_COPYDATA, 0, (LPARAM)&request, SMTO_NORMAL, 20000, &answer)) {
        std::fprintf(stderr, "no answer\n");
        return 3;
    }
    std::printf("%d\n", (int)(LONG_PTR)answer);
    return 0;
}
