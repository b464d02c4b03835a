#include <gtest/gtest.h>

#include "FilesFixture.h"
#include "core/files.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {
using Bytes = std::vector<std::uint8_t>;
} // namespace

TEST(ImageBuffer, GrowsAndShrinksAsAVectorOfBytesDoes) {
  // On the heap, and mapped from a file: the same bytes after the same steps.
  Folder f;
  const Bytes content = text("0123456789abcdef-tail");
  writeFile(f.path("a.bin"), content);
  auto mapped = mapFileBytes(f.path("a.bin"), 1 << 20);
  ASSERT_TRUE(mapped);
  ImageBuffer heap(content);
  Bytes model = content;
  for (ImageBuffer *b : {&heap, &*mapped}) {
    SCOPED_TRACE(b->mapped() ? "mapped" : "heap");
    EXPECT_EQ(*b, model);
    (*b)[3] = 'X';
    b->resize(40, 0xFF);
    b->resize(30);
    b->resize(45); // what lay past 30 was cut off: it comes back as zeros
    b->push_back(7);
  }
  model[3] = 'X';
  model.resize(40, 0xFF);
  model.resize(30);
  model.resize(45);
  model.push_back(7);
  EXPECT_EQ(heap, model);
  EXPECT_EQ(*mapped, model);
  EXPECT_EQ(heap, *mapped);
  // Writing the image never writes the file.
  EXPECT_EQ(readFileBytes(f.path("a.bin")), content);
  // Past the room set aside, a mapped image moves to the heap with its bytes.
  mapped->resize((2 << 20) + 5, 0x11);
  EXPECT_FALSE(mapped->mapped());
  EXPECT_EQ(mapped->size(), (2u << 20) + 5);
  EXPECT_EQ((*mapped)[3], 'X');
  EXPECT_EQ((*mapped)[(2 << 20) + 4], 0x11);
  EXPECT_EQ(mapped->copy().size(), mapped->size());

  // An empty file, and one over the limit.
  writeFile(f.path("empty.bin"), Bytes{});
  const auto empty = mapFileBytes(f.path("empty.bin"), 100);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(mapFileBytes(f.path("a.bin"), content.size() - 1));
  EXPECT_FALSE(mapFileBytes(f.path("missing.bin"), 100));
}
