// map-port between the two versions of the demonstration firmware, and to an image of another
// firmware. The next version's own map says where everything lies there, so the carried map
// is checked entry by entry against it.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "CliRun.h"
#include "sample/sample.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// The entry lines of a map (UTF-8) by section, in order; headers lower-cased.
using Sections = std::map<std::string, std::vector<std::string>>;

Sections sectionsOf(const std::string &cp1251) {
  const std::string text = cp1251ToUtf8(cp1251);
  Sections out;
  std::string section;
  std::size_t from = 0;
  for (auto end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", from)) {
    std::string line = text.substr(from, end - from);
    from = end + 2;
    if (line.empty() || line[0] == ';')
      continue;
    if (line[0] == '[') {
      for (char &c : line)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      section = line;
      out[section];
    } else {
      out[section].push_back(line);
    }
  }
  return out;
}

std::string nameOf(const std::string &line) { return line.substr(0, line.find('=')); }

std::vector<int> counts(const nlohmann::json &report, const char *section) {
  const auto &c = report["counts"][section];
  return {c["moved"], c["unchanged"], c["dropped"]};
}

std::string text(const std::vector<std::uint8_t> &bytes) { return {bytes.begin(), bytes.end()}; }

} // namespace

// The next version: each menu, command and key slot that both versions have is carried to
// the address the next version's own map gives it, the games menu that the next version no
// longer has is listed as not found, nothing else is carried, and the result is clean for
// map-check against the next image.
TEST(MapPort, CarriesEveryEntryToTheNextVersionsAddressAndListsTheRemovedMenu) {
  SampleDir s;
  const std::string oldMap = s.path(sampleVersion() + ".mnu");
  const std::string next = s.path("next.bin");
  writeFile(next, makeSampleImage(kSampleDefaultSize, SampleVersion::Next));
  writeFile(s.path("own.mnu"), makeSampleMap(SampleVersion::Next));
  const CliRun own = runTirvol("map-check " + s.path("own.mnu") + " --image " + next);
  ASSERT_EQ(own.status, 0) << "the next version's own map holds for it: " << own.out;
  const CliRun port = runTirvol("map-port " + s.image() + " " + oldMap + " " + next + " -o " +
                                s.path("ported.mnu") + " --json");
  ASSERT_EQ(port.status, 0) << port.err << port.out;
  const auto report = nlohmann::json::parse(port.out);

  EXPECT_EQ(counts(report, "[menu]"), (std::vector<int>{11, 0, 1}));
  EXPECT_EQ(counts(report, "[add]"), (std::vector<int>{6, 0, 0}));
  EXPECT_EQ(counts(report, "[keys]"), (std::vector<int>{8, 0, 0}));
  EXPECT_EQ(counts(report, "[freemem]"), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(counts(report, "[freetext]"), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(counts(report, "[command]"), (std::vector<int>{0, 10, 0}));
  EXPECT_EQ(counts(report, "[addbin]"), (std::vector<int>{0, 0, 0}));
  ASSERT_EQ(report["dropped"].size(), 1u) << report.dump(1);
  EXPECT_EQ(report["dropped"][0]["text"], " Игры=0x403F0");
  EXPECT_EQ(report["dropped"][0]["reason"], "в новом образе не найдено");

  const Sections before = sectionsOf(makeSampleMap());
  const Sections truth = sectionsOf(makeSampleMap(SampleVersion::Next));
  const Sections ported = sectionsOf(text(readFile(s.path("ported.mnu"))));
  for (const char *section : {"[menu]", "[add]", "[keys]"}) {
    SCOPED_TRACE(section);
    std::map<std::string, std::string> where; // name (with its depth) -> the next map's line
    for (const auto &line : truth.at(section))
      where[nameOf(line)] = line;
    std::vector<std::string> expected;
    for (const auto &line : before.at(section))
      if (const auto it = where.find(nameOf(line)); it != where.end())
        expected.push_back(it->second);
      else
        EXPECT_EQ(line, " Игры=0x403F0") << "only the games menu is missing in the next version";
    EXPECT_EQ(ported.at(section), expected);
  }
  for (const char *section : {"[command]", "[freemem]", "[freetext]", "[addbin]"})
    EXPECT_EQ(ported.at(section), before.at(section)) << section;

  const CliRun check = runTirvol("map-check " + s.path("ported.mnu") + " --image " + next);
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(check.out, "");
}

// An image of another firmware (no menu, command, key table or free area of the old one):
// the written map holds no entry at all, every entry of the old map is listed as dropped, and
// the empty map is valid.
TEST(MapPort, AnUnrelatedImageGetsAnEmptyMapAndEveryEntryDropped) {
  SampleDir s;
  const std::string oldMap = s.path(sampleVersion() + ".mnu");
  auto other = readFile(s.image());
  std::fill(other.begin() + 0x20000, other.begin() + 0x20040, 0x77);
  std::fill(other.begin() + 0x38000, other.begin() + 0x48000, 0x77);
  std::fill(other.begin() + 0x5FFC0, other.begin() + 0x80000, 0x77);
  writeFile(s.path("other.bin"), other);
  const CliRun none = runTirvol("map-port " + s.image() + " " + oldMap + " " + s.path("other.bin") +
                                " -o " + s.path("other.mnu") + " --json");
  ASSERT_EQ(none.status, 0) << none.err;
  const auto report = nlohmann::json::parse(none.out);

  const Sections before = sectionsOf(text(readFile(oldMap)));
  const Sections after = sectionsOf(text(readFile(s.path("other.mnu"))));
  std::size_t entries = 0;
  for (const auto &[section, lines] : before) {
    SCOPED_TRACE(section);
    entries += lines.size();
    EXPECT_EQ(report["counts"][section]["carried"], 0);
    EXPECT_EQ(report["counts"][section]["dropped"], lines.size());
    EXPECT_TRUE(after.at(section).empty()) << after.at(section).front();
  }
  ASSERT_EQ(report["dropped"].size(), entries);
  std::set<std::string> listed;
  int lastLine = 0;
  for (const auto &d : report["dropped"]) {
    EXPECT_GT(d["line"].get<int>(), lastLine) << "in line order";
    lastLine = d["line"];
    listed.insert(d["text"].get<std::string>());
    EXPECT_FALSE(d["reason"].get<std::string>().empty());
  }
  EXPECT_EQ(listed.size(), entries);

  const CliRun check = runTirvol("map-check " + s.path("other.mnu"));
  EXPECT_EQ(check.status, 0) << check.out;
  const CliRun checkImage =
      runTirvol("map-check " + s.path("other.mnu") + " --image " + s.path("other.bin"));
  EXPECT_EQ(checkImage.status, 0) << checkImage.out;
}
