// The zeroed tables of the key indexes: zero at the start at every size (a large one comes
// rounded up to whole huge pages), and a moved table leaves an empty one behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "core/table.h"

using namespace tirvol;

TEST(ZeroedTable, StartsZeroAtEverySizeAndMovesOut) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{3} << 18}) {
    SCOPED_TRACE(size);
    ZeroedTable<std::uint64_t> table(size);
    ASSERT_EQ(table.size(), size);
    EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](std::uint64_t v) { return v == 0; }));
    table[0] = 7;
    table[size - 1] = 9;
    ZeroedTable<std::uint64_t> moved(std::move(table));
    EXPECT_TRUE(table.empty()); // NOLINT(bugprone-use-after-move): a moved table is empty
    EXPECT_EQ(moved[size - 1], 9u);
    EXPECT_EQ(moved[0], size == 1 ? 9u : 7u);
    moved.clear();
    EXPECT_TRUE(moved.empty());
  }
}
