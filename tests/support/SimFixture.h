// SimFixture.h - a device host of its own for each test: a profile in a
// fresh folder, a pipe name no other test uses.
#pragma once

#include "testing/SimHostProcess.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string>

class SimHostTest : public ::testing::Test {
protected:
    // Starts the host with these profile lines.
    void StartHost(const std::string& profile)
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof(temp), temp);
        static int counter = 0;
        std::string unique = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        m_folder = std::string(temp) + "krxsim-test-" + unique;
        CreateDirectoryA(m_folder.c_str(), NULL);
        m_profile = m_folder + "\\boards.txt";
        FILE* file = fopen(m_profile.c_str(), "w");
        ASSERT_NE(nullptr, file);
        fputs(profile.c_str(), file);
        fclose(file);
        std::string error;
        ASSERT_TRUE(m_host.Start(m_profile, "krxsim-test-" + unique, &error)) << error;
    }

    void TearDown() override
    {
        m_host.Stop();
        if (m_folder.empty())
            return;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((m_folder + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileA((m_folder + "\\" + found.cFileName).c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(m_folder.c_str());
    }

    std::string Command(const std::string& line) { return m_host.Command(line); }

    CSimHostProcess m_host;
    std::string m_folder;
    std::string m_profile;
};

#define EXPECT_OK(answer) EXPECT_EQ(0u, std::string(answer).find("ok")) << (answer)
