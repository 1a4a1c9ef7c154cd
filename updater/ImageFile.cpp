// ImageFile.cpp - reading an update image whole.
#include "ImageFile.h"

#include <new>

// Reads the file with a single ReadFile call. The bytes are filled only for IMAGE_FILE_OK; any
// other result leaves the vector empty.
ImageFileResult ReadImageFile(LPCSTR path, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    // Share mode 0 keeps others from opening the file during the read, and makes the open fail if
    // someone already has it open.
    HANDLE file = ::CreateFileA(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return IMAGE_FILE_NOT_OPENED;
    ImageFileResult result = IMAGE_FILE_OK;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        result = IMAGE_FILE_UNREADABLE;
    } else if (size.QuadPart == 0) {
        result = IMAGE_FILE_EMPTY;
    } else if (size.QuadPart > IMAGE_FILE_MAX_SIZE) {
        result = IMAGE_FILE_TOO_LARGE;
    } else {
        try {
            // Caught here so that running out of memory still reaches CloseHandle below.
            bytes.resize((size_t)size.QuadPart);
        } catch (const std::bad_alloc&) {
            result = IMAGE_FILE_UNREADABLE;
        }
        DWORD got = 0;
        // A read that succeeds but returns fewer bytes than the file's size counts as unreadable.
        if (result == IMAGE_FILE_OK &&
            (!::ReadFile(file, bytes.data(), (DWORD)bytes.size(), &got, NULL) || got != bytes.size()))
            result = IMAGE_FILE_UNREADABLE;
    }
    ::CloseHandle(file);
    if (result != IMAGE_FILE_OK)
        bytes.clear();
    return result;
}
