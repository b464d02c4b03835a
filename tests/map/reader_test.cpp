/*
 * Checks how map text is cut into lines and how each line is classified. MapReader hands out one
 * MapLine per call of next until that returns false, and the section set by a header carries over
 * to the lines below it until another header comes. sectionOfHeader, which maps a header line to
 * its section, is also tested alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "map/reader.h"

using namespace tirvol;

namespace {

// The same MapLine is filled again on each call, so a copy is stored before the next one
// overwrites it.
std::vector<MapLine> readAll(std::string_view content) {
  std::vector<MapLine> lines;
  MapReader reader(content);
  MapLine line;
  while (reader.next(line))
    lines.push_back(line);
  return lines;
}

TEST(MapReader, LinesEndAtCrLfOrLoneCrButNotAtLoneLf) {
  // CR LF ends the first line and a lone CR the second. The LF after b=2 is ordinary text, so
  // "c=3" belongs to the third line, and the closing CR LF adds no blank fourth one.
  const auto lines = readAll("[keys]\r\na=1\rb=2\nc=3\r\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "[keys]");
  EXPECT_EQ(lines[1].text, "a=1");
  EXPECT_EQ(lines[2].text, "b=2\nc=3");
  // Lines are numbered from 1.
  EXPECT_EQ(lines[2].number, 3);
}

TEST(MapReader, LastLineWithoutEndAndEmptyContent) {
  // Empty content yields no line at all, not one blank line.
  EXPECT_TRUE(readAll("").empty());
  const auto lines = readAll("[keys]\r\n\r\nx=5");
  ASSERT_EQ(lines.size(), 3u);
  // Blank lines are handed out too, which keeps the numbers of later lines in step with the file.
  EXPECT_EQ(lines[1].kind, MapLineKind::Blank);
  EXPECT_EQ(lines[2].text, "x=5");
  EXPECT_EQ(lines[2].kind, MapLineKind::Entry);
}

TEST(MapReader, LfOnlyFileIsOneLine) {
  // A file saved with bare LF is one long line: a header followed by more text, so no
  // known section.
  const auto lines = readAll("[keys]\na=1\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, MapLineKind::Skipped);
  EXPECT_EQ(lines[0].section, MapSection::Unknown);
}

TEST(MapReader, ClassifiesInOrder) {
  const auto lines = readAll("before\r\n[Menu]\r\n;[keys]\r\n   \r\n\t\r\n[x]\r\nin x\r\n"
                             "[KEYS]\r\na=1\r\n[menu]\r\n[menu]=1\r\n");
  struct Expect {
    MapLineKind kind;
    MapSection section;
  };
  const Expect expected[] = {
      {MapLineKind::Skipped, MapSection::None},    // before the first header
      {MapLineKind::Header, MapSection::Menu},     // mixed case header
      {MapLineKind::Comment, MapSection::Menu},    // ";" wins over "["
      {MapLineKind::Blank, MapSection::Menu},      // spaces only
      {MapLineKind::Entry, MapSection::Menu},      // a tab is not blank
      {MapLineKind::Skipped, MapSection::Unknown}, // unknown header
      {MapLineKind::Skipped, MapSection::Unknown}, // its lines
      {MapLineKind::Header, MapSection::Keys},     {MapLineKind::Entry, MapSection::Keys},
      {MapLineKind::Header, MapSection::Menu},     // a section may repeat
      {MapLineKind::Skipped, MapSection::Unknown}, // a "[" line is never an entry
  };
  // Must stop the test on a mismatch, since the loop uses one index for both lists.
  ASSERT_EQ(lines.size(), std::size(expected));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].kind, expected[i].kind);
    EXPECT_EQ(lines[i].section, expected[i].section);
    // A reason comes with Skipped and with no other kind, so blank lines and comments have nothing
    // to report.
    EXPECT_EQ(lines[i].kind == MapLineKind::Skipped, lines[i].reason != nullptr);
  }
}

TEST(MapReader, HeadersAreExactAfterLowerCasing) {
  // Letter case is the only freedom: a blank inside or after the brackets, or text behind them,
  // already makes the section Unknown.
  const struct {
    const char *line;
    MapSection section;
  } cases[] = {
      {"[keys]", MapSection::Keys},         {"[KeYs]", MapSection::Keys},
      {"[Command]", MapSection::Command},   {"[AddBin]", MapSection::AddBin},
      {"[FREETEXT]", MapSection::FreeText}, {"[freemem]", MapSection::FreeMem},
      {"[add]", MapSection::Add},           {"[menu]", MapSection::Menu},
      {"[keys] ", MapSection::Unknown},     {"[ keys]", MapSection::Unknown},
      {"[keys];x", MapSection::Unknown},    {"[клавиши]", MapSection::Unknown},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(sectionOfHeader(c.line), c.section);
  }
}

} // namespace
