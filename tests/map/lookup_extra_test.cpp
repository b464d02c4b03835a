#include <gtest/gtest.h>

#include "map/loader.h"

using namespace tirvol;

// The version text comes from the image: it names a file in the program directory and
// nothing else, whatever it holds.
TEST(MapFileName, VersionTextCannotLeaveTheProgramDirectory) {
  EXPECT_EQ(mapFileNameFor("X100_R21"), "X100_R21.mnu");
  EXPECT_EQ(mapFileNameFor("../../etc/x"), ".._.._etc_x.mnu");
  EXPECT_EQ(mapFileNameFor("a\\b"), "a_b.mnu");
  EXPECT_EQ(mapFileNameFor(".."), "...mnu");
}
