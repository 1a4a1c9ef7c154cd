// BoardSettingFile.cpp - the ".krb" settings file over the private-profile functions.
#include "BoardSettingFile.h"

#include "IniProfile.h"
#include "KRBSetting.h"

#include <string.h>

namespace {

// Video-interface settings live in memory here and are copied to and from one section of a
// private-profile file. Load and Save walk the same key table, so a row added to it is both read
// and written; the UVC values are handled separately beside it. Both rebuild section and path
// first, so the current directory at the time of the call decides which file is used.
struct ByteKey {
    int index;
    const char* key;
    int defaultValue;  // on reading
};

// clang-format off
const ByteKey kByteKeys[] = {
    {0, "CKINOutSelect", 0},
    {1, "CKINOutDivide", 0},
    {2, "ColorSpaceSelect", 0},
    {3, "ITU_BT656Mode", 0},
    {5, "PolarityOfPixelClockEdge", 0},
    {6, "PolarityOfH-SyncandDE", 0},
    {7, "PolarityOfV-Sync", 0},
    {8, "CSSwapMode", 0},
    {9, "EndianShiftMode", 3},
};
// clang-format on

}  // namespace

CBoardSettingFile::CBoardSettingFile()
    : m_uvcHeight(720), m_uvcWidth(1280), m_uvcColor(0), m_uvcFps("30"), m_trailing(0)
{
    memset(m_bytes, 0, sizeof(m_bytes));
}

void CBoardSettingFile::BuildFilePath()
{
    m_section = AppIniSection();
    // The file name is built from m_section, so the section must be set first.
    m_filePath = CurrentDirectoryFile(m_section + ".krb");
}

int CBoardSettingFile::Load()
{
    BuildFilePath();
    CIniProfile profile(m_section, m_filePath);
    // The cast keeps the low 8 bits: a stored 256 loads as 0 and 300 as 44.
    for (const ByteKey& key : kByteKeys)
        m_bytes[key.index] = (unsigned char)profile.GetInt(key.key, key.defaultValue);
    m_uvcWidth = profile.GetInt("UVC_Width", 1280);
    m_uvcHeight = profile.GetInt("UVC_Height", 720);
    m_uvcFps = profile.GetString("UVC_FPS", "30");
    // A missing colour key loads as -1, unlike the constructor's 0, which is also a valid list
    // index.
    m_uvcColor = profile.GetInt("UVC_Color", -1);
    return 1;
}

int CBoardSettingFile::Save()
{
    BuildFilePath();
    bool written = true;
    CString text;
    for (const ByteKey& key : kByteKeys) {
        text.Format("%u", (unsigned)m_bytes[key.index]);
        // The write stands left of the && so that it still runs after an earlier failure, and one
        // failure keeps the result false.
        written = ::WritePrivateProfileStringA(m_section, key.key, text, m_filePath) && written;
    }
    text.Format("%d", m_uvcWidth);
    written = ::WritePrivateProfileStringA(m_section, "UVC_Width", text, m_filePath) && written;
    text.Format("%d", m_uvcHeight);
    written = ::WritePrivateProfileStringA(m_section, "UVC_Height", text, m_filePath) && written;
    written = ::WritePrivateProfileStringA(m_section, "UVC_FPS", m_uvcFps, m_filePath) && written;
    text.Format("%d", m_uvcColor);
    written = ::WritePrivateProfileStringA(m_section, "UVC_Color", text, m_filePath) && written;
    return written ? 1 : 0;
}

unsigned CBoardSettingFile::GetByteSetting(int index) const
{
    return index >= 0 && index < kByteSettings ? m_bytes[index] : 0;
}

void CBoardSettingFile::SetByteSetting(int index, int value)
{
    // An index outside 0-9 is ignored, which also keeps the spare bytes of m_bytes at zero.
    if (index >= 0 && index < kByteSettings)
        m_bytes[index] = (unsigned char)value;
}

int CBoardSettingFile::GetColorEntry(int index, unsigned char guid[16], char* name, int nameSize) const
{
    // The leading :: picks the free function; without it the method would call itself.
    return ::GetColorEntry(index, guid, name, nameSize);
}
