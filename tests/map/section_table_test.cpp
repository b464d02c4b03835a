// The table of the kinds of map line: what a row must hold for the reader, the writer, the
// port and the check to take it up without knowing it by name.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "map/reader.h"
#include "map/sections.h"
#include "text/cp1251.h"

using namespace tirvol;

namespace {

TEST(MapSectionTable, EveryRowIsAWholeKindOfMapLine) {
  const auto rows = mapSections();
  std::set<std::string> headers;
  std::vector<int> places;
  for (const MapSectionRow *row : rows) {
    const std::string header = row->header;
    SCOPED_TRACE(header);
    EXPECT_TRUE(headers.insert(header).second) << "header listed twice";
    // Headers are matched lower-cased: a row with capitals would never be found.
    EXPECT_EQ(lowerCp1251(header), header);
    EXPECT_EQ(sectionOfHeader(header), row);
    std::string upper = header;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_EQ(sectionOfHeader(upper), row);
    EXPECT_TRUE(row->read && row->write && row->port);
    places.push_back(row->reportPlace);

    // What the row writes opens with a header the reader takes for the same row, and is
    // made of whole CR LF lines.
    Firmware fw;
    Model model;
    model.tMenu.addRoot("m", "m");
    model.tMenu.addRoot("p", "p");
    std::string out;
    row->write(out, fw, model);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
    MapReader reader(out);
    MapLine line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.kind, MapLineKind::Header);
    EXPECT_EQ(line.section, row);
  }
  // The port's report lists each section once, in the places the rows give.
  std::sort(places.begin(), places.end());
  for (std::size_t i = 0; i < places.size(); ++i)
    EXPECT_EQ(places[i], static_cast<int>(i));
}

TEST(MapSectionTable, AnEntryBelongsToTheRowOfTheHeaderAboveIt) {
  MapReader reader("[Keys]\r\na=1\r\n[AddBin]\r\nf=10\r\n[nope]\r\nx=1\r\n");
  std::vector<const MapSectionRow *> sections;
  MapLine line;
  while (reader.next(line))
    sections.push_back(line.section);
  const MapSectionRow *keys = sectionOfHeader("[keys]");
  const MapSectionRow *addBin = sectionOfHeader("[addbin]");
  ASSERT_TRUE(keys && addBin);
  EXPECT_EQ(sections,
            (std::vector<const MapSectionRow *>{keys, keys, addBin, addBin, nullptr, nullptr}));
}

} // namespace
