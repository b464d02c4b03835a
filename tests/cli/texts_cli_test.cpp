// The phone's own texts given new words from an edit script (`text N NEW TEXT`), found with
// `texts --find`, and named by explain and diff.
#include <gtest/gtest.h>

#include <map>

#include <nlohmann/json.hpp>

#include "CliRun.h"

using namespace tirvol::test;

namespace {

// The offset of text `number`'s slot in the chosen language's pointer table (info --json).
std::int64_t textSlot(const SampleDir &s, const std::string &image, int number) {
  const CliRun info = runTirvol("info " + image + s.mapDir() + " --json");
  const auto doc = nlohmann::json::parse(info.out);
  const int lang = doc["langIndex"].get<int>();
  return doc["languages"][static_cast<std::size_t>(lang)]["tag"].get<std::int64_t>() + 4 * number;
}

// Text `number` of the image as `texts` prints it.
std::string textOf(const SampleDir &s, const std::string &image, int number,
                   const std::string &options = {}) {
  const CliRun r =
      runTirvol("texts " + image + (options.empty() ? s.mapDir() : options) + " --json");
  EXPECT_EQ(r.status, 0) << r.err;
  return nlohmann::json::parse(r.out)["texts"][static_cast<std::size_t>(number)].get<std::string>();
}

std::int64_t be32(const std::vector<std::uint8_t> &b, std::int64_t at) {
  const auto i = static_cast<std::size_t>(at);
  return (std::int64_t{b[i]} << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3];
}

int save(const SampleDir &s, const std::string &edits, const std::string &out,
         const std::string &image = {}, const std::string &options = {}) {
  writeFile(s.path("edits.txt"), edits);
  const CliRun r = runTirvol("save " + (image.empty() ? s.image() : image) +
                             (options.empty() ? s.mapDir() : options) + " --edits " +
                             s.path("edits.txt") + " -o " + out);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.status;
}

} // namespace

TEST(CliTexts, AChangedTextReadsBackAndTheUndoPatchGivesTheOldWordsBack) {
  SampleDir s;
  ASSERT_EQ(textOf(s, s.image(), 1), "Да");
  ASSERT_EQ(save(s, "text 1 Ага\n", s.path("p.dif")), 0);
  ASSERT_EQ(
      runTirvol("apply " + s.image() + " " + s.path("p.dif") + " -o " + s.path("a.bin")).status, 0);
  // The save ends every text it writes with a space, as it does the menus' texts.
  EXPECT_EQ(textOf(s, s.path("a.bin"), 1), "Ага ");
  EXPECT_EQ(textOf(s, s.path("a.bin"), 2), "Нет");

  ASSERT_EQ(runTirvol("apply " + s.path("a.bin") + " " + s.path("p_cancel.dif") + " -o " +
                      s.path("back.bin"))
                .status,
            0);
  EXPECT_EQ(readFile(s.path("back.bin")), readFile(s.image()));
}

TEST(CliTexts, ThePatchWritesTheBlockAndTheSlotBesideWhatTheMenusWriteAnyway) {
  SampleDir s;
  ASSERT_EQ(save(s, "# nothing but the menus\n", s.path("menus.bin")), 0);
  // Text 9 is shown by no menu of the sample: the menus' blocks stay as they are.
  ASSERT_EQ(save(s, "text 9 Записать\n", s.path("text.bin")), 0);
  const auto menus = readFile(s.path("menus.bin"));
  const auto text = readFile(s.path("text.bin"));
  const auto original = readFile(s.image());
  const std::int64_t slot = textSlot(s, s.image(), 9);

  // The text's block lies behind the menus' blocks, where the text's slot now points.
  ASSERT_GE(text.size(), menus.size());
  const std::int64_t content = be32(text, slot);
  const std::int64_t block = content - 16;
  ASSERT_GE(block, 0x100000);
  EXPECT_EQ(std::string(text.begin() + block, text.begin() + block + 4), "MBLK");
  // "Записать " is 17 bytes of UTF-8: the content is padded to 32.
  const std::int64_t blockEnd = content + 32;
  EXPECT_EQ(std::string(text.begin() + content, text.begin() + content + 18),
            std::string("Записать \0", 18));
  // The header names the slot and what it held.
  EXPECT_EQ(be32(text, block + 8), slot);
  EXPECT_EQ(be32(text, block + 12), be32(original, slot));

  std::size_t differ = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t was = i < menus.size() ? menus[i] : 0;
    if (was == text[i])
      continue;
    ++differ;
    const auto at = static_cast<std::int64_t>(i);
    EXPECT_TRUE((at >= slot && at < slot + 4) || (at >= block && at < blockEnd))
        << "byte 0x" << std::hex << at << " changed";
  }
  EXPECT_GT(differ, 0u);
  // The old words stay where they were: only the pointer leads elsewhere.
  const std::int64_t old = be32(original, slot);
  EXPECT_TRUE(std::equal(original.begin() + old, original.begin() + old + 20, text.begin() + old));
}

TEST(CliTexts, TheKeyTreesItemsThatShowTheTextFollowItUnlessRenamed) {
  SampleDir s;
  struct Case {
    const char *script;
    const char *item; // the л.софт menu's item m262784, read from text 12
  };
  const Case cases[] = {
      {"text 12 Ежедневник\n", "Ежедневник"},
      {"rename m262784 Дела\ntext 12 Ежедневник\n", "Дела"},
      {"text 12 Ежедневник\nundo\n", "Органайзер"},
      {"text 12 Ежедневник\nundo\nredo\n", "Ежедневник"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    writeFile(s.path("e.txt"), std::string(c.script));
    const CliRun r = runTirvol("tree " + s.image() + s.mapDir() + " --edits " + s.path("e.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string keys = r.out.substr(0, r.out.find("[tMenu]"));
    EXPECT_NE(keys.find(std::string("\n  m262784\t") + c.item + "\t"), std::string::npos) << keys;
  }
}

TEST(CliTexts, ATextChangedByAnEarlierSaveKeepsItsNumberAndItsWords) {
  // Blocks after the data, and in the map's inside area, where the next save writes its
  // menus over the blocks of the earlier one: the changed text's block is not among them.
  for (const std::string placement : {"", " --inside"}) {
    SCOPED_TRACE(placement);
    SampleDir s;
    ASSERT_EQ(save(s, "text 299 Ага\n", s.path("a.bin"), {}, s.mapDir() + placement), 0);
    // A map that names the free numbers from 299 on, the firmware's last text: it is passed
    // over, and must be, the earlier save having given it new words.
    const auto bytes = readFile(s.path("X100_DEMO_0521.mnu"));
    std::string map(bytes.begin(), bytes.end());
    const auto at = map.find("end-end*2");
    ASSERT_NE(at, std::string::npos);
    map.replace(at, 9, "299-900");
    writeFile(s.path("wide.mnu"), map);
    const std::string wide = " --map " + s.path("wide.mnu");

    ASSERT_EQ(save(s, "# the menus again\n", s.path("b.bin"), s.path("a.bin"), wide + placement),
              0);
    EXPECT_EQ(textOf(s, s.path("b.bin"), 299, wide), "Ага ");
    const CliRun tree = runTirvol("tree " + s.path("b.bin") + wide + " --json");
    EXPECT_EQ(tree.out.find("\"text\": \"Ага"), std::string::npos)
        << "no menu item took the number of the changed text";

    // Changed again: a new block, its header's old value the earlier block's content.
    ASSERT_EQ(save(s, "text 299 Угу\n", s.path("c.dif"), s.path("b.bin"), wide + placement), 0);
    const CliRun explained = runTirvol("explain " + s.path("b.bin") + " " + s.path("c.dif") + wide);
    EXPECT_NE(explained.out.find("  текст № 299: «Ага» → «Угу»  [блок 0x"), std::string::npos)
        << explained.out;
    ASSERT_EQ(
        runTirvol("apply " + s.path("b.bin") + " " + s.path("c.dif") + " -o " + s.path("c.bin"))
            .status,
        0);
    EXPECT_EQ(textOf(s, s.path("c.bin"), 299, wide), "Угу ");
  }
}

TEST(CliTexts, ExplainAndDiffNameEachChangedText) {
  SampleDir s;
  ASSERT_EQ(save(s, "text 1 Ага\ntext 2 Неа\n", s.path("p.dif")), 0);
  const CliRun explained = runTirvol("explain " + s.image() + " " + s.path("p.dif") + s.mapDir());
  EXPECT_NE(explained.out.find("Тексты с новыми словами:\n  текст № 1: «Да» → «Ага»  [блок 0x"),
            std::string::npos)
      << explained.out;
  EXPECT_NE(explained.out.find("  текст № 2: «Нет» → «Неа»  [блок 0x"), std::string::npos);
  // The menus' texts are told as before, on their free numbers.
  EXPECT_NE(explained.out.find("Текст 301: "), std::string::npos);
  const CliRun json =
      runTirvol("explain " + s.image() + " " + s.path("p.dif") + s.mapDir() + " --json");
  ASSERT_EQ(json.status, 0) << json.err;
  std::map<std::int64_t, bool> changed;
  const auto doc = nlohmann::json::parse(json.out);
  for (const auto &t : doc["texts"])
    changed[t["number"].get<std::int64_t>()] = t["changed"].get<bool>();
  EXPECT_TRUE(changed.at(1));
  EXPECT_TRUE(changed.at(2));
  EXPECT_FALSE(changed.at(301));

  ASSERT_EQ(
      runTirvol("apply " + s.image() + " " + s.path("p.dif") + " -o " + s.path("a.bin")).status, 0);
  const CliRun diff = runTirvol("diff " + s.image() + " " + s.path("a.bin") + s.mapDir());
  EXPECT_EQ(diff.status, 1);
  EXPECT_NE(diff.out.find("Тексты с новыми словами:\n  текст № 1: «Да» → «Ага»\n  текст № 2: «Нет» "
                          "→ «Неа»\n"),
            std::string::npos)
      << diff.out;
}

TEST(CliTexts, ScriptLinesThatCannotChangeATextSayWhyAndTheScriptGoesOn) {
  struct Case {
    const char *line;
    int status;
    const char *said; // on standard error
  };
  const Case cases[] = {
      {"text x Ага", 2, "номер текста не число: x"},
      {"text 99999 Ага", 0, "Текста № 99999 в языке нет: номера от 0 до "},
      {"text 1 А\tга", 0, "Текст не изменён: управляющие символы (код 9) в нём недопустимы."},
      {"text 1", 0, "Пустой текст: телефон покажет пустую строку."},
      {"text 1 Ω", 0, "Буквы «Ω» телефон не покажет: они станут «?»."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    SampleDir s;
    writeFile(s.path("e.txt"), std::string(c.line) + "\n");
    const CliRun r = runTirvol("tree " + s.image() + s.mapDir() + " --edits " + s.path("e.txt"));
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

TEST(CliTexts, FindListsTheTextsThatHoldTheWordInAnyCase) {
  SampleDir s;
  struct Case {
    const char *word;
    const char *out;
    int status;
  };
  const Case cases[] = {
      {"МЕНЮ", "5\tМеню\n18\tМеню телефонов\n", 0},
      {"тЕлЕфОнОв", "18\tМеню телефонов\n", 0},
      {"error", "0\t*ERROR*\n", 0},
      {"ёжик", "", 1},
      {"Ω", "", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    const CliRun r = runTirvol("texts " + s.image() + s.mapDir() + " --find " + c.word);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  const CliRun json = runTirvol("texts " + s.image() + s.mapDir() + " --find меню --json");
  ASSERT_EQ(json.status, 0) << json.err;
  const auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["find"], "меню");
  ASSERT_EQ(doc["found"].size(), 2u);
  EXPECT_EQ(doc["found"][1]["number"], 18);
  EXPECT_EQ(doc["found"][1]["text"], "Меню телефонов");
}

TEST(CliTexts, AChangedTextGoesWithALanguageTableTheSaveMoves) {
  // Language tables that hold exactly their texts: the menus' numbers need the table moved,
  // and the changed text's slot is the copy's.
  const std::string dir = tempDir("packed-texts");
  const std::string maps = " --map-dir " + dir;
  ASSERT_EQ(runTirvol("sample " + dir + "/p.bin --packed").status, 0);
  writeFile(dir + "/e.txt", std::string("text 1 Ага\n"));
  const CliRun first = runTirvol("save " + dir + "/p.bin" + maps + " --edits " + dir +
                                 "/e.txt --move-text-table -o " + dir + "/m.bin");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.err.find("Перенести таблицу"), std::string::npos) << first.err;
  const auto text = [&](const std::string &image, std::size_t number) {
    const CliRun r = runTirvol("texts " + image + maps + " --json");
    EXPECT_EQ(r.status, 0) << r.err;
    return nlohmann::json::parse(r.out)["texts"][number].get<std::string>();
  };
  EXPECT_EQ(text(dir + "/m.bin", 1), "Ага ");
  EXPECT_EQ(text(dir + "/m.bin", 2), "Нет");

  // Saved again, menus and all, without the edit: the text keeps its words.
  const CliRun second =
      runTirvol("save " + dir + "/m.bin" + maps + " --move-text-table -o " + dir + "/n.bin");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(text(dir + "/n.bin", 1), "Ага ");
}
