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
        static int counter = 0;
        const std::string prefix = "krxsim-test-" + std::to_string(++counter) + "-";
        m_profile = WriteTempProfile(prefix, profile, &m_folder);
        ASSERT_FALSE(m_profile.empty());
        std::string error;
        ASSERT_TRUE(m_host.Start(m_profile, prefix + std::to_string(GetCurrentProcessId()), &error)) << error;
    }

    void TearDown() override
    {
        m_host.Stop();
        RemoveTempFolder(m_folder);
    }

    std::string Command(const std::string& line) { return m_host.Command(line); }

    CSimHostProcess m_host;
    std::string m_folder;
    std::string m_profile;
};

#define EXPECT_OK(answer) EXPECT_EQ(0u, std::string(answer).find("ok")) << (answer)
