// The progress bar through steps of 30, 10, 5 and 5 seconds.
#include "ProgressMath.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressMath, StepsOf30_10_5_5)
{
    struct {
        int done, current, elapsedMs, position;
    } cases[] = {
        { 0, 30, 0, 0 },      { 0, 30, 1000, 2 },   { 0, 30, 15000, 30 },  { 0, 30, 30000, 60 },
        { 0, 30, 45000, 60 },  // a slow step waits at its share
        { 30, 10, 0, 60 },    { 30, 10, 5000, 70 }, { 30, 10, 10000, 80 }, { 40, 5, 2000, 84 },
        { 45, 5, 5000, 100 }, { 50, 0, 0, 100 },    { 50, 0, 1000, 100 },  // the last step holds 100
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.position, ProgressPosition(c.done, c.current, c.elapsedMs, 50))
            << c.done << "+" << c.elapsedMs << "ms of " << c.current;
}

TEST(ProgressMath, ZeroTotalStaysAtZero)
{
    EXPECT_EQ(0, ProgressPosition(0, 0, 0, 0));
    EXPECT_EQ(0, ProgressPosition(0, 0, 5000, 0));
    EXPECT_EQ(0, ProgressPosition(10, 0, 5000, -1));
    EXPECT_EQ(33, ProgressPosition(100, 200, 0, 300));  // truncated, not rounded
}

}  // namespace
