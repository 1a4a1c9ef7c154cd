// The ".krb" settings file: defaults without a file, the stored form, the
// round trip, and what it leaves of the file.
#include <gtest/gtest.h>
#include "BoardSettingFile.h"
#include "TestSupport.h"

#include <stdio.h>
#include <string>

namespace {

// Built from the temporary directory and not asked of CBoardSettingFile, so comparing it with
// m_filePath checks the class's own path.
std::string KrbPath(const ScopedTempDirectory& dir)
{
    return dir.Path() + "\\" + kTestAppName + ".krb";
}

// A file that cannot be opened gives empty text, so a caller cannot tell it from an empty file.
std::string ReadFile(const std::string& path)
{
    std::string text;
    // Binary mode leaves the "\r\n" pairs as they are stored.
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return text;
    char buffer[512];
    size_t n;
    // The last block is usually short, so n and not the buffer size says how much to append.
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return text;
}

// Must return void, because ASSERT_TRUE leaves through a plain return. A failed open therefore
// ends this helper but not the test that called it.
void WriteFile(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fputs(text.c_str(), f);
    fclose(f);
}

// Reads through the Windows profile call and not through the class, so the stored form is checked
// independently of Load. "(none)" marks a missing key, and a value over 63 characters would be
// cut.
std::string Value(const std::string& path, const char* key)
{
    char value[64];
    GetPrivateProfileStringA(kTestAppName, key, "(none)", value, sizeof(value), path.c_str());
    return value;
}

}  // namespace

TEST(BoardSettingFile, NoFileGivesTheDefaults)
{
    ScopedTempDirectory dir;
    CBoardSettingFile file;
    // Load reports 1 even when there is no file to read.
    EXPECT_EQ(1, file.Load());
    EXPECT_EQ(KrbPath(dir), std::string(file.m_filePath));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(0u, file.GetByteSetting(i)) << i;
    EXPECT_EQ(3u, file.GetByteSetting(9));
    EXPECT_EQ(1280, file.m_uvcWidth);
    EXPECT_EQ(720, file.m_uvcHeight);
    EXPECT_EQ("30", std::string(file.m_uvcFps));
    // The default colour is -1, yet a fresh Save stores it as "0", as the next test shows.
    EXPECT_EQ(-1, file.m_uvcColor);
    // Loading must not create the file as a side effect.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(KrbPath(dir).c_str()));
}

TEST(BoardSettingFile, SaveThenLoad)
{
    ScopedTempDirectory dir;
    CBoardSettingFile fresh;
    EXPECT_EQ(1, fresh.Save());
    const std::string path = KrbPath(dir);
    // clang-format off
    const char* keys[][2] = {
        {"CKINOutSelect", "0"}, {"CKINOutDivide", "0"}, {"ColorSpaceSelect", "0"}, {"ITU_BT656Mode", "0"},
        {"PolarityOfPixelClockEdge", "0"}, {"PolarityOfH-SyncandDE", "0"}, {"PolarityOfV-Sync", "0"},
        {"CSSwapMode", "0"}, {"EndianShiftMode", "0"}, {"UVC_Width", "1280"}, {"UVC_Height", "720"},
        {"UVC_FPS", "30"}, {"UVC_Color", "0"},
    };
    // clang-format on
    for (const auto& key : keys)
        EXPECT_EQ(key[1], Value(path, key[0])) << key[0];

    CBoardSettingFile saved;
    // A different value for each index, so two settings stored under each other's key would show
    // up.
    for (int i = 0; i < CBoardSettingFile::kByteSettings; ++i)
        saved.SetByteSetting(i, 200 + i);
    saved.SetByteSetting(1, 256);  // the low 8 bits
    saved.m_uvcWidth = 1920;
    saved.m_uvcHeight = 1080;
    saved.m_uvcFps = "29.970";
    saved.m_uvcColor = 2;
    EXPECT_EQ(1, saved.Save());

    // A new object, so what it holds can only come from the file or from the defaults.
    CBoardSettingFile loaded;
    loaded.Load();
    for (int i = 0; i < CBoardSettingFile::kByteSettings; ++i) {
        // Setting 1 was given 256, whose low 8 bits are 0. Setting 4 was given 204 but falls back
        // to its default 0.
        const unsigned expected = i == 1 ? 0u : i == 4 ? 0u : (unsigned)(200 + i);  // setting 4 is not stored
        EXPECT_EQ(expected, loaded.GetByteSetting(i)) << i;
    }
    EXPECT_EQ(1920, loaded.m_uvcWidth);
    EXPECT_EQ(1080, loaded.m_uvcHeight);
    EXPECT_EQ("29.970", std::string(loaded.m_uvcFps));
    EXPECT_EQ(2, loaded.m_uvcColor);
    DeleteFileA(path.c_str());
}

// 300 is 256 + 44, so Load keeps 44 and the following Save writes "44" back. The foreign section
// and the unknown key "Note" in the board's own section must survive that Save.
TEST(BoardSettingFile, KeepsTheRestOfTheFileAndCutsBytes)
{
    ScopedTempDirectory dir;
    const std::string path = KrbPath(dir);
    WriteFile(path, std::string("[Other]\r\nKeep=1\r\n[") + kTestAppName + "]\r\nCKINOutDivide=300\r\nNote=x\r\n");
    CBoardSettingFile file;
    file.Load();
    EXPECT_EQ(44u, file.GetByteSetting(1));
    EXPECT_EQ(1, file.Save());
    const std::string text = ReadFile(path);
    EXPECT_NE(std::string::npos, text.find("[Other]"));
    EXPECT_NE(std::string::npos, text.find("Keep=1"));
    EXPECT_EQ("x", Value(path, "Note"));
    EXPECT_EQ("44", Value(path, "CKINOutDivide"));
    DeleteFileA(path.c_str());
}

TEST(BoardSettingFile, SaveReportsAFailedWrite)
{
    ScopedTempDirectory dir;
    const std::string path = KrbPath(dir);
    // A folder of that name makes the write fail whatever rights the test runs with.
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), NULL));  // a folder where the file should be
    CBoardSettingFile file;
    EXPECT_EQ(0, file.Save());
    // DeleteFileA does not remove a folder, hence the other call.
    RemoveDirectoryA(path.c_str());
}
