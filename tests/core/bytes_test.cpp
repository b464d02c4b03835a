#include <gtest/gtest.h>

#include "core/bytes.h"

using namespace tirvol;

TEST(Bytes, Placeholder) { EXPECT_EQ(hex8(-1), "FFFFFFFF"); }
