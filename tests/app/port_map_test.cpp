// The editor's "Перенести карту другой версии…" on the two versions of the demonstration
// firmware, and the findings of the map against the image in the first status panel.
#include <gtest/gtest.h>

#include <filesystem>

#include "ImageBuilder.h"
#include "ScriptedHost.h"
#include "app/Editor.h"
#include "core/files.h"
#include "sample/sample.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// A program folder that holds the first version's map only, the first version's image and
// the next version's.
struct Versions {
  Versions() : dir(tempDir("port")) {
    writeFile(first(), makeSampleImage());
    writeFile(firstMap(), makeSampleMap());
    writeFile(next(), makeSampleImage(kSampleDefaultSize, SampleVersion::Next));
  }
  [[nodiscard]] std::string first() const { return dir + "/v1.bin"; }
  [[nodiscard]] std::string firstMap() const { return dir + "/" + sampleVersion() + ".mnu"; }
  [[nodiscard]] std::string next() const { return dir + "/v2.bin"; }
  [[nodiscard]] std::string nextMap() const {
    return dir + "/" + sampleVersion(SampleVersion::Next) + ".mnu";
  }
  std::string dir;
};

// Keys with their slots and their items' keys: what the key tree shows.
std::vector<std::string> keyTree(const Editor &e) {
  std::vector<std::string> out;
  for (const Node *k : e.model.lmenu.roots()) {
    std::string line = k->key + "@" + std::to_string(*tagNumber(k->tag)) + ":";
    for (const Node *c : k->children)
      line += " " + c->key;
    out.push_back(line);
  }
  return out;
}

std::string text(const std::vector<std::uint8_t> &b) { return {b.begin(), b.end()}; }

} // namespace

// The missing map's message offers the port; taken, it asks for the other image and its map,
// loads the carried map, says the counts and, answered Yes, writes it as the next version's
// map: the bytes `tirvol map-port` writes. The key tree is the one the next version's own
// map gives.
TEST(PortMap, OfferedWhenTheMapIsMissingAndWritesWhatMapPortWrites) {
  Versions v;
  ScriptedHost host;
  host.dialogAnswers = {"", v.first(), v.firstMap()}; // no map picked for v2; then the port's
  host.offerAnswers = {true};
  host.askAnswers = {true};
  Editor e(host, v.dir);
  e.startUp(v.next());
  e.confirmLanguage();

  ASSERT_EQ(host.offers, std::vector<std::string>{"Перенести карту другой версии…"});
  EXPECT_EQ(host.texts(), std::vector<std::string>{"Файл ресурсов не найден."});
  ASSERT_EQ(host.dialogs.size(), 3u);
  EXPECT_EQ(host.dialogs[1].filter, "Образ другой версии|*.bin|Все файлы|*.*");
  EXPECT_EQ(host.dialogs[2].filter, "Карта другой версии|*.mnu|Все файлы|*.*");
  ASSERT_TRUE(e.lastPort());
  const MapPortResult &r = *e.lastPort();
  EXPECT_EQ(portCarried(r), 11 + 6 + 8 + 1 + 1 + 10);
  EXPECT_EQ(portDropped(r), 1);
  EXPECT_EQ(e.form.status[0], "Из " + sampleVersion() + ".mnu перенесено 37, отброшено 1");
  EXPECT_NE(e.form.statusTooltip.find("[menu]: перенесено 11 (сдвинуто 11, на месте 0), "
                                      "отброшено 1"),
            std::string::npos)
      << e.form.statusTooltip;
  EXPECT_NE(e.form.statusTooltip.find("отброшена строка 28: в новом образе не найдено:  Игры"),
            std::string::npos);
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0], "Карта перенесена: записей 37, отброшено 1.\nЗаписать её как "
                               "карту этой версии («Сохранить mnu»)?|Перенос карты");
  EXPECT_EQ(e.lastMapWritten(), v.nextMap());
  EXPECT_EQ(e.form.done, "Записана карта: " + sampleVersion(SampleVersion::Next) + ".mnu в " +
                             v.nextMap().substr(0, v.nextMap().rfind('/')));
  EXPECT_FALSE(e.canPortMap());
  EXPECT_FALSE(e.modified());
  EXPECT_TRUE(e.mapFindings().empty());

  // The map written is the port's text, byte for byte.
  const std::string written = text(readFile(v.nextMap()));
  EXPECT_EQ(written, r.text);

  // The trees as the next version's own map gives them, but for its new services menu, which
  // the old map cannot know: the same keys at the same slots with the same items.
  writeFile(v.dir + "/own.mnu", makeSampleMap(SampleVersion::Next));
  ScriptedHost ownHost;
  Editor own(ownHost, v.dir);
  own.model.mapPath = v.dir + "/own.mnu";
  own.startUp(v.next());
  own.confirmLanguage();
  EXPECT_EQ(keyTree(e), keyTree(own));
  std::vector<std::string> ported, theirs;
  for (const Node *m : e.model.tMenu.find("m")->children)
    ported.push_back(m->key + "=" + cp1251ToUtf8(m->text));
  for (const Node *m : own.model.tMenu.find("m")->children)
    if (cp1251ToUtf8(m->text) != "Сервисы")
      theirs.push_back(m->key + "=" + cp1251ToUtf8(m->text));
  EXPECT_EQ(ported, theirs);
}

// A map that is where the lookup ends but cannot be read (larger than a map may be) is no
// missing map: the message and its offer stay away, the load goes on as with an empty map,
// and the File menu still carries one from another version.
TEST(PortMap, NotOfferedForAMapThatIsThereButCannotBeRead) {
  Versions v;
  writeFile(v.nextMap(), makeSampleMap(SampleVersion::Next));
  std::filesystem::resize_file(v.nextMap(), kMaxMapSize + 1);
  ScriptedHost host;
  Editor e(host, v.dir);
  e.startUp(v.next());
  e.confirmLanguage();
  EXPECT_EQ(e.model.mapPath, v.nextMap());
  EXPECT_TRUE(host.offers.empty());
  EXPECT_TRUE(host.texts().empty());
  EXPECT_TRUE(e.model.lmenu.empty());
  EXPECT_TRUE(e.canPortMap());
}

// Declined in the message, the port stays in the File menu until a map, an edit or the
// analysis makes it moot; an image of another firmware carries nothing and leaves the trees
// as they were, and the port can be tried again.
TEST(PortMap, WhenItIsOfferedAndAnUnrelatedImageCarriesNothing) {
  Versions v;
  ScriptedHost host;
  Editor e(host, v.dir);
  e.startUp(v.next());
  EXPECT_FALSE(e.canPortMap()) << "no language confirmed yet";
  e.confirmLanguage();
  ASSERT_EQ(host.offers.size(), 1u);
  EXPECT_FALSE(e.lastPort());
  EXPECT_TRUE(e.canPortMap());

  auto other = makeSampleImage();
  std::fill(other.begin() + 0x20000, other.begin() + 0x20040, 0x77);
  std::fill(other.begin() + 0x38000, other.begin() + 0x48000, 0x77);
  std::fill(other.begin() + 0x5FFC0, other.begin() + 0x80000, 0x77);
  writeFile(v.dir + "/other.bin", other);
  const auto before = keyTree(e);
  EXPECT_FALSE(e.portMapFromOtherVersion(v.dir + "/other.bin", v.firstMap()));
  ASSERT_TRUE(e.lastPort());
  EXPECT_EQ(portCarried(*e.lastPort()), 0);
  EXPECT_EQ(portDropped(*e.lastPort()), 12 + 6 + 8 + 1 + 1 + 10);
  EXPECT_EQ(host.texts().back(), "Карта не перенесена: из " + sampleVersion() +
                                     ".mnu в этом образе не найдено ничего — он другой "
                                     "прошивки, чем other.bin.");
  EXPECT_EQ(e.form.status[0], "Из " + sampleVersion() + ".mnu перенесено 0, отброшено 38");
  EXPECT_EQ(keyTree(e), before);
  EXPECT_FALSE(fileExists(v.nextMap()));
  EXPECT_TRUE(e.canPortMap());

  // The image itself, or a file that is no firmware, is refused with the reason.
  EXPECT_FALSE(e.portMapFromOtherVersion(v.next(), v.firstMap()));
  EXPECT_NE(host.texts().back().find("это открытый образ"), std::string::npos);
  writeFile(v.dir + "/notes.bin", std::string_view("not a firmware"));
  EXPECT_FALSE(e.portMapFromOtherVersion(v.dir + "/notes.bin", v.firstMap()));
  EXPECT_NE(host.texts().back().find("не найдены языки и строки"), std::string::npos);
  EXPECT_FALSE(e.portMapFromOtherVersion(v.first(), v.dir + "/missing.mnu"));
  EXPECT_NE(host.texts().back().find("не удалось прочитать карту"), std::string::npos);

  // Ported from the File menu, not written when the question is answered No: the button
  // then writes it.
  host.askAnswers = {false};
  EXPECT_TRUE(e.portMapFromOtherVersion(v.first(), v.firstMap()));
  EXPECT_FALSE(fileExists(v.nextMap()));
  EXPECT_EQ(e.form.analysisCaption(), "Сохранить mnu");
  EXPECT_FALSE(e.canPortMap());
  EXPECT_EQ(e.form.done,
            "Карта перенесена из " + sampleVersion() + ".mnu, ещё не записана: «Сохранить mnu»");
  e.writeFoundMap();
  EXPECT_EQ(text(readFile(v.nextMap())), e.lastPort()->text);

  // With a map of its own, or once the analysis ran, there is nothing to carry.
  ScriptedHost withMap;
  Editor mapped(withMap, v.dir);
  mapped.startUp(v.first());
  mapped.confirmLanguage();
  EXPECT_TRUE(withMap.offers.empty());
  EXPECT_FALSE(mapped.canPortMap());
  EXPECT_FALSE(mapped.portMapFromOtherVersion(v.next(), v.nextMap()));
  EXPECT_EQ(mapped.form.notice,
            "Перенос карты — только пока у открытой версии нет карты и меню не менялись");
  removeFile(v.nextMap());
  ScriptedHost analysed;
  Editor a(analysed, v.dir);
  a.startUp(v.next());
  a.confirmLanguage();
  a.analyse();
  EXPECT_FALSE(a.canPortMap());
}

// The map's entries checked against the image follow the lines the reader skipped, told apart
// from them; the skipped lines stay what they were.
TEST(PortMap, TheStatusPanelListsTheMapsFindingsAfterItsSkippedLines) {
  struct Case {
    const char *name;
    const char *extra; // UTF-8, appended to the sample's map
    const char *status;
    const char *tooltip;
    std::size_t skipped;
  };
  const Case cases[] = {
      {"FindingsOnly", "\r\n[menu]\r\nМимо=0x400E4\r\n", "Замечаний к карте по образу: 1",
       "Проверка по образу:\n{L}: по адресу 0x400E4 не начинается меню", 0},
      {"BothKinds", "\r\n[menu]\r\nбез равенства\r\nМимо=0x400E4\r\n",
       "Пропущено строк карты: 1, замечаний по образу: 1",
       "{S}: нет знака «=»: без равенства\nПроверка по образу:\n{L}: по адресу 0x400E4 не "
       "начинается меню",
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Versions v;
    const std::string map = makeSampleMap() + utf8ToCp1251(c.extra);
    writeFile(v.firstMap(), map);
    ScriptedHost host;
    Editor e(host, v.dir);
    e.startUp(v.first());
    e.confirmLanguage();
    EXPECT_EQ(e.mapSkipped().size(), c.skipped);
    ASSERT_EQ(e.mapFindings().size(), 1u);
    const int last = static_cast<int>(std::count(map.begin(), map.end(), '\n'));
    EXPECT_EQ(e.mapFindings()[0].line, last);
    EXPECT_EQ(e.form.status[0], c.status);
    std::string expected = c.tooltip;
    expected.replace(expected.find("{L}"), 3, std::to_string(last));
    if (const auto s = expected.find("{S}"); s != std::string::npos)
      expected.replace(s, 3, std::to_string(last - 1));
    EXPECT_EQ(e.form.statusTooltip.rfind(expected, 0), 0u) << e.form.statusTooltip;
  }
}
