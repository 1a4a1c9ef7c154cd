// The settings dialog's scroll steps: moves clamped to the bar's range, and
// writes only when the thumb moves or the scroll ends.
#include <gtest/gtest.h>
#include <windows.h>

#include "ScrollStep.h"

TEST(ScrollStep, MovesWithinTheRangeAndWritesTheOldPosition)
{
    struct Case {
        int code, current, thumb;
        bool move;
        int position;
        bool write;
    };
    // Analog gain bar: range 0 to 255.
    // clang-format off
    const Case cases[] = {
        { SB_LINELEFT,       100, 0,   true,  36,  false },
        { SB_PAGELEFT,        30, 0,   true,  0,   false },
        { SB_LINERIGHT,      100, 0,   true,  164, false },
        { SB_PAGERIGHT,      250, 0,   true,  255, false },
        { SB_LEFT,           100, 0,   true,  99,  false },
        { SB_LEFT,             0, 0,   true,  0,   false },
        { SB_RIGHT,          255, 0,   true,  255, false },
        { SB_THUMBTRACK,      10, 20,  true,  20,  true  },
        { SB_THUMBPOSITION,   20, 40,  true,  40,  true  },
        { SB_THUMBTRACK,      20, 999, true,  255, true  },
        { SB_ENDSCROLL,       40, 0,   false, 40,  true  },
        { SB_TOP + 100,       40, 0,   false, 40,  false },
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ScrollStep step = NextScrollStep(c.code, c.current, c.thumb, 0, 255);
        EXPECT_EQ(step.move, c.move);
        EXPECT_EQ(step.position, c.position);
        EXPECT_EQ(step.write, c.write);
    }
}
