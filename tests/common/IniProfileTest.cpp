// The profile helper and the application INI file.
#include <gtest/gtest.h>
#include "AppVariant.h"
#include "IniProfile.h"
#include "TestSupport.h"
#include <string>

// The temporary directory has to exist before AppIniPath() is asked, because that path follows the
// current directory. With no file, each getter hands back the default given by the caller, and
// reading leaves the directory empty.
TEST(IniProfile, AbsentFileGivesDefaultsAndCreatesNothing)
{
    ScopedTempDirectory dir;
    CIniProfile profile(AppIniSection(), AppIniPath());
    EXPECT_EQ(std::string(profile.GetString("SlaveAddress", "")), "");
    EXPECT_EQ(profile.GetInt("Restart", 1), 1);
    EXPECT_DOUBLE_EQ(profile.GetDouble("VCLK0", 27.0), 27.0);
    EXPECT_EQ(GetFileAttributesA(AppIniPath()), INVALID_FILE_ATTRIBUTES);
}

TEST(IniProfile, ValuesRoundTrip)
{
    ScopedTempDirectory dir;
    CIniProfile profile(AppIniSection(), AppIniPath());
    profile.WriteString("SlaveAddress", "3C");
    profile.WriteInt("WordAddress", -2);
    profile.WriteDouble("VCLK0", 12.5);
    profile.WriteDouble("VCLKM0", 0.1);
    // A second object on the same file, so the values must have reached the disk and not just the
    // first object.
    CIniProfile again(AppIniSection(), AppIniPath());
    EXPECT_EQ(std::string(again.GetString("SlaveAddress", "")), "3C");
    EXPECT_EQ(again.GetInt("WordAddress", 0), -2);
    EXPECT_DOUBLE_EQ(again.GetDouble("VCLK0", 27.0), 12.5);
    EXPECT_DOUBLE_EQ(again.GetDouble("VCLKM0", 27.0), 0.1);  // 16 significant digits keep it
}

// The second temporary directory takes over as the current one, so the same call now names another
// file, and "a.txt" written in the first is not found.
TEST(IniProfile, PathFollowsTheCurrentDirectory)
{
    std::string first;
    {
        ScopedTempDirectory dir;
        EXPECT_EQ(std::string(AppIniPath()), dir.Path() + "\\" + kTestAppName + ".ini");
        CIniProfile(AppIniSection(), AppIniPath()).WriteString("SettingFileName", "a.txt");
        ScopedTempDirectory other;
        EXPECT_EQ(std::string(CIniProfile(AppIniSection(), AppIniPath()).GetString("SettingFileName", "none")), "none");
        // The full path is needed here, since the first directory is no longer the current one.
        DeleteFileA((dir.Path() + "\\" + kTestAppName + ".ini").c_str());
    }
}

// 300 characters are more than either read buffer holds. One place goes to the terminator, which
// leaves 127 of 128 in the updater and 259 of 260 elsewhere.
TEST(IniProfile, LongValuesAreCutToTheReadBuffer)
{
    ScopedTempDirectory dir;
    std::string value(300, 'p');
    CIniProfile profile(AppIniSection(), AppIniPath());
    profile.WriteString("SettingFileName", value.c_str());
    size_t expected = AppVariant::kUpdater ? 127 : 259;
    EXPECT_EQ(std::string(profile.GetString("SettingFileName", "")), value.substr(0, expected));
}

#include "INIHandler.h"

// The result is the index of the first character after the dot: in the first path the dot is at 13
// and "exe" starts at 14. A dot in a folder name does not count, with either kind of slash.
TEST(INIHandler, ExtensionAndTrim)
{
    EXPECT_EQ(CINIHandler::FindExtension("C:\\dir\\KRDCtl.exe"), 14);
    EXPECT_EQ(CINIHandler::FindExtension("C:\\dir.d\\KRDCtl"), -1);
    EXPECT_EQ(CINIHandler::FindExtension("name"), -1);
    EXPECT_EQ(CINIHandler::FindExtension("a/b.c/d"), -1);
    // An array and not a literal, because Trim edits the text in place. The space inside "value x"
    // stays.
    char text[] = " \t\r\nvalue x \n";
    CINIHandler::Trim(text);
    EXPECT_STREQ(text, "value x");
    char blank[] = " \t ";
    CINIHandler::Trim(blank);
    EXPECT_STREQ(blank, "");

    // Without an argument the path comes from the running program, with ".ini" in place of ".exe".
    CINIHandler fromProgram;
    std::string path = fromProgram.Path();
    EXPECT_EQ(path.substr(path.size() - 4), ".ini");
    EXPECT_EQ(path.find(".exe"), std::string::npos);
}
