#include <gtest/gtest.h>

#include <vector>

#include "map/reader.h"
#include "map/sections.h"

using namespace tirvol;

namespace {

// The header of the line's kind of map line; "" for none (before the first header, below an
// unknown one).
std::string_view headerOf(const MapSectionRow *section) { return section ? section->header : ""; }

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
  EXPECT_EQ(lines[0].section, nullptr);
}

TEST(MapReader, ClassifiesInOrder) {
  const auto lines = readAll("before\r\n[Menu]\r\n;[keys]\r\n   \r\n\t\r\n[x]\r\nin x\r\n"
                             "[KEYS]\r\na=1\r\n[menu]\r\n[menu]=1\r\n");
  struct Expect {
    MapLineKind kind;
    std::string_view section;
  };
  const Expect expected[] = {
      {MapLineKind::Skipped, ""},       // before the first header
      {MapLineKind::Header, "[menu]"},  // mixed case header
      {MapLineKind::Comment, "[menu]"}, // ";" wins over "["
      {MapLineKind::Blank, "[menu]"},   // spaces only
      {MapLineKind::Entry, "[menu]"},   // a tab is not blank
      {MapLineKind::Skipped, ""},       // unknown header
      {MapLineKind::Skipped, ""},       // its lines
      {MapLineKind::Header, "[keys]"},  {MapLineKind::Entry, "[keys]"},
      {MapLineKind::Header, "[menu]"}, // a section may repeat
      {MapLineKind::Skipped, ""},      // a "[" line is never an entry
  };
  ASSERT_EQ(lines.size(), std::size(expected));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].kind, expected[i].kind);
    EXPECT_EQ(headerOf(lines[i].section), expected[i].section);
    EXPECT_EQ(lines[i].kind == MapLineKind::Skipped, lines[i].reason != nullptr);
  }
}

TEST(MapReader, HeadersAreExactAfterLowerCasing) {
  const struct {
    const char *line;
    std::string_view section;
  } cases[] = {
      {"[keys]", "[keys]"},
      {"[KeYs]", "[keys]"},
      {"[Command]", "[command]"},
      {"[AddBin]", "[addbin]"},
      {"[FREETEXT]", "[freetext]"},
      {"[freemem]", "[freemem]"},
      {"[add]", "[add]"},
      {"[menu]", "[menu]"},
      {"[keys] ", ""},
      {"[ keys]", ""},
      {"[keys];x", ""},
      {"[клавиши]", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(headerOf(sectionOfHeader(c.line)), c.section);
  }
}

} // namespace
