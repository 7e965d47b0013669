/*
 * Pins the exact banner and number, and expects the banner even when the pointer is null.
 */
#include <gtest/gtest.h>

#include "bounded/bounded.h"

TEST(Version, BannerAndNumber)
{
    unsigned short v = 0;
    EXPECT_STREQ(GetQzHedgelineVersion(&v), "Norvane Hedgeline 1.1.12 build 2");
    EXPECT_EQ(v, 0x050B);
    EXPECT_STREQ(GetQzHedgelineVersion(nullptr), "Norvane Hedgeline 1.1.12 build 2");
}
