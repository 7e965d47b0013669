/*
 * Logs one error through the macro and reads it back from the capture: formatted text, level, and
 * origin without extension.
 */
#include <gtest/gtest.h>

#include "base/DivuvazovLog.h"
#include "LogCapture.h"

TEST(LogCapture, KeepsFormattedLinesWithTheirOrigin)
{
    LogCapture::Clear();
    DIVUVAZOV_ERROR("cannot open %s", "a.h");
    ASSERT_EQ(LogCapture::Lines().size(), 1u);
    EXPECT_EQ(LogCapture::Lines()[0].file, "log_capture_test");
    EXPECT_TRUE(LogCapture::Has("ERROR", "cannot open a.h"));
    EXPECT_EQ(g_logId, -1);
}
