/*
 * Opens small built images in an editor driven by a scripted host, then checks what the user would
 * see: messages, caption, language list and the texts that get loaded. Most tests go through
 * openBytes, which writes the bytes to a file and runs startUp on it, so the whole opening path is
 * exercised rather than single parsers. The host records the messages and dialogs, while the
 * editor's form and firmware hold the resulting state. Opening only fills the language list and
 * picks a default; texts are loaded later, by confirmLanguage, and chooseLanguage has to come
 * before it to have an effect.
 */
#include <gtest/gtest.h>

#include <random>

#include "ImageBuilder.h"
#include "LanguageImage.h"
#include "ScriptedHost.h"
#include "app/Editor.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// Compared with the recorded messages byte for byte, so these must be spelled exactly as the
// editor spells them, down to the Latin c inside the last one.
const char *kNoVersion = "Тип прошивки не удалось определить";
const char *kNoNames = "Таблица описания языков не найдена";
const char *kNoStrings = "Строковые реcурсы не найдены";

// The editor is built on a reference to the host, so the host is declared first and is destroyed
// last.
struct Opened {
  ScriptedHost host;
  std::unique_ptr<Editor> editor;
};

// Returned on the heap so that the host keeps its address for as long as the editor uses it.
std::unique_ptr<Opened> openBytes(const std::vector<std::uint8_t> &bytes,
                                  const std::string &name = "fw.bin") {
  auto o = std::make_unique<Opened>();
  const std::string dir = tempDir("open");
  const std::string path = dir + "/" + name;
  writeFile(path, bytes);
  o->editor = std::make_unique<Editor>(o->host, dir);
  o->editor->startUp(path);
  return o;
}

std::vector<std::uint8_t> withVersion(std::vector<std::uint8_t> bin, const std::string &v) {
  // The length is given because the literal holds zeros: 14 characters and 4 zero bytes make 18,
  // and without it the string would stop at the first zero. The version follows and gets a closing
  // zero of its own.
  const std::string marker = std::string("GpS/W Version \0\0\0\0", 18) + v;
  bin.insert(bin.end(), marker.begin(), marker.end());
  bin.push_back(0);
  return bin;
}

} // namespace

TEST(OpenFirmware, EmptyFileShowsAllThreeMessagesInOrder) {
  auto o = openBytes({});
  EXPECT_EQ(o->host.texts(), (std::vector<std::string>{kNoVersion, kNoNames, kNoStrings}));
  EXPECT_TRUE(o->editor->form.languages.empty());
  EXPECT_EQ(o->editor->form.label, "Ресурсы");
  for (const auto &m : o->host.messages) {
    EXPECT_EQ(m.caption, "");
    EXPECT_EQ(m.icon, Icon::None);
  }
}

TEST(OpenFirmware, CancelledOrMissingFileOpensNothing) {
  ScriptedHost host;
  Editor editor(host, tempDir("cancel"));
  // With no path given, startUp asks for one through the open dialog.
  editor.startUp(); // the open dialog answers "" (cancel)
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0].filter, "Прошивки|*.bin|Все файлы|*.*");
  EXPECT_TRUE(host.dialogs[0].openMode);
  EXPECT_FALSE(editor.imageOpen());
  EXPECT_EQ(editor.form.caption, "Моё меню");
  EXPECT_TRUE(host.messages.empty());

  ScriptedHost host2;
  Editor editor2(host2, tempDir("missing"));
  // Here the dialog does answer, but with a path that cannot be opened; that is as silent as a
  // cancel.
  host2.dialogAnswers.push_back("/nonexistent/dir/fw.bin");
  editor2.startUp();
  EXPECT_FALSE(editor2.imageOpen());
  EXPECT_TRUE(host2.messages.empty());
}

TEST(OpenFirmware, DefaultLanguageDependsOnTheListLength) {
  // Entry 3 is the default once the list is long enough to have it, otherwise entry 0. Three
  // languages and the terminator make four entries, so in the last row the default is the
  // terminator itself.
  const struct {
    std::vector<int> list;
    int expected;
  } rows[] = {{{0}, 0}, {{0, 1}, 0}, {{0, 1, 2}, 3}}; // entries: languages + terminator
  for (const auto &row : rows) {
    SCOPED_TRACE(row.list.size());
    LanguageRecipe recipe;
    recipe.names = {"Deutsch", "English", "Русский", "Polski"};
    recipe.list = row.list;
    auto o = openBytes(makeLanguageImage(recipe).bin);
    const auto &form = o->editor->form;
    // The list holds the languages plus the terminating entry.
    ASSERT_EQ(form.languages.size(), row.list.size() + 1);
    EXPECT_EQ(o->editor->fw.langIndex, row.expected);
    EXPECT_EQ(form.selectedLanguage, row.expected);
    EXPECT_EQ(form.languages[static_cast<std::size_t>(row.expected)].key,
              "b" + std::to_string(row.expected));
    EXPECT_EQ(form.label, "С каким языком будем работать?");
    // The recipe's image carries no version marker, so this one message is expected; languages and
    // strings are found.
    EXPECT_EQ(o->host.texts(), std::vector<std::string>{kNoVersion});
  }
}

TEST(OpenFirmware, LanguageNumbersAboveFiftyWrapAround) {
  LanguageRecipe recipe;
  recipe.names = {"Deutsch", "English", "Italiano", "Русский"};
  // Numbers above fifty count from the start again: 53 gives 3, which is "Русский" in the names
  // above.
  recipe.list = {53, 1};
  auto o = openBytes(makeLanguageImage(recipe).bin);
  const auto &langs = o->editor->form.languages;
  ASSERT_EQ(langs.size(), 3u);
  EXPECT_EQ(langs[0].text, w1251("Русский"));
  EXPECT_EQ(langs[1].text, "English");
  EXPECT_EQ(langs[2].key, "b2");
  EXPECT_EQ(langs[2].tag, 0);
  EXPECT_EQ(langs[2].text, "Deutsch"); // the terminator is language 0
}

TEST(OpenFirmware, CaptionShowsShortPathsWholeAndLongOnesShortened) {
  // Thirty characters is the longest path shown whole. Beyond that the caption keeps the first
  // three characters and the file name; a path without separators counts as all file name, so 31
  // letters come back in full after the dots.
  EXPECT_EQ(captionForPath(std::string(30, 'a')), "TirvolX100 - " + std::string(30, 'a'));
  EXPECT_EQ(captionForPath(std::string(31, 'a')),
            "TirvolX100 - [aaa ... \\" + std::string(31, 'a') + "]");
  EXPECT_EQ(captionForPath("C:\\Documents and Settings\\fw\\images\\x100new.bin"),
            "TirvolX100 - [C:\\ ... \\x100new.bin]");
  // Exactly 30 characters, the longest that still fits.
  EXPECT_EQ(captionForPath("C:\\Firmware\\images\\x100new.bin"),
            "TirvolX100 - C:\\Firmware\\images\\x100new.bin");
  // The shortened form puts a backslash before the file name even when the path uses forward
  // slashes.
  EXPECT_EQ(captionForPath("/home/user/firmware/images/x100new.bin"),
            "TirvolX100 - [/ho ... \\x100new.bin]");
  // Characters, not bytes: 30 Cyrillic letters are shown whole.
  std::string cyr;
  // Each of these letters takes two bytes in UTF-8, so a limit counted in bytes would see 60 and
  // shorten the path.
  for (int i = 0; i < 30; ++i)
    cyr += "ж";
  EXPECT_EQ(captionForPath(cyr), "TirvolX100 - " + cyr);
}

TEST(OpenFirmware, VersionGoesIntoTheCaption) {
  LanguageRecipe recipe;
  auto o = openBytes(withVersion(makeLanguageImage(recipe).bin, "V1"), "a.bin");
  EXPECT_EQ(o->editor->fw.binVersion, "V1");
  const std::string caption = o->editor->form.caption;
  // The last five characters are the space, the brackets and the two-character version.
  EXPECT_EQ(caption.substr(caption.size() - 5), " (V1)");
  EXPECT_EQ(o->host.texts(), std::vector<std::string>{}); // the map pass is silent
}

TEST(OpenFirmware, AddedBlockIndicatorNeedsAZeroAfterMBLK) {
  LanguageRecipe recipe;
  auto base = makeLanguageImage(recipe).bin;
  auto with = base;
  const std::vector<std::uint8_t> marker{'M', 'B', 'L', 'K', 0};
  with.insert(with.end(), marker.begin(), marker.end());
  auto without = base;
  // Differs from the marker above only in the byte after the letters, so that byte alone decides
  // the result.
  const std::vector<std::uint8_t> other{'M', 'B', 'L', 'K', 1};
  without.insert(without.end(), other.begin(), other.end());
  EXPECT_TRUE(openBytes(with)->editor->form.hasAddedBlocks);
  EXPECT_FALSE(openBytes(without)->editor->form.hasAddedBlocks);
}

TEST(OpenFirmware, BadImagesOpenWithoutCrashing) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(1234);
  std::vector<std::uint8_t> random(1 << 20);
  for (auto &b : random)
    b = static_cast<std::uint8_t>(rng());
  ImageBuilder pointersOut(0x200, 0x11);
  // The value at 0x40 points at the text placed at 0x10, while those at 0x48 and 0x7C lead far
  // outside the image, so following them unchecked would read past its end.
  pointersOut.text(0x10, "*ERROR*").be32(0x40, 0x10).be32(0x48, 0x7FFFFF00).be32(0x7C, 0x7FFFFF00);
  const struct {
    const char *name;
    std::vector<std::uint8_t> bytes;
  } rows[] = {
      {"three bytes", {1, 2, 3}},
      {"header pointers beyond the end", pointersOut.build()},
      {"random", random},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    auto o = openBytes(row.bytes);
    EXPECT_TRUE(o->editor->imageOpen());
    const auto texts = o->host.texts();
    ASSERT_FALSE(texts.empty());
    // Only the last message is fixed for all rows; which ones come before it is left open.
    EXPECT_EQ(texts.back(), kNoStrings);
    EXPECT_TRUE(o->editor->form.languages.empty());
    o->editor->confirmLanguage(); // nothing to confirm: ignored
    EXPECT_FALSE(o->editor->languageConfirmed());
  }
}

TEST(ConfirmLanguage, ClickThenDoubleClickLoadsThatLanguage) {
  LanguageRecipe recipe;
  recipe.names = {"Deutsch", "English", "Русский", "Polski", "Italiano"};
  // Five languages, so that the default b3 is not the last one: the last language loads no texts,
  // as the final test shows.
  recipe.list = {0, 1, 2, 3, 4};
  recipe.texts = {{"", "de"}, {"", "en", "en2"}, {"", "ru", "Меню"}, {"", "pl"}, {""}};
  const auto image = makeLanguageImage(recipe).bin;
  const struct {
    const char *name;
    std::vector<std::string> clicks;
    int expected;
  } rows[] = {
      {"click b2", {"b2"}, 2},
      {"click b0 reads the selection again", {"b0"}, 0},
      {"no click: the default b3", {}, 3},
      {"click b1 then b2", {"b1", "b2"}, 2},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    auto o = openBytes(image);
    auto &e = *o->editor;
    for (const auto &k : row.clicks)
      e.chooseLanguage(k);
    e.confirmLanguage();
    EXPECT_EQ(e.fw.langIndex, row.expected);
    EXPECT_TRUE(e.languageConfirmed());
    EXPECT_FALSE(e.form.languagesVisible);
    EXPECT_FALSE(e.form.languagesEnabled);
    EXPECT_TRUE(e.form.tMenuVisible);
    EXPECT_FALSE(e.form.progress.visible);
    EXPECT_EQ(e.form.status[0], "Комментарий");
    EXPECT_EQ(e.form.label, "Ресурсы прошивки");
    // The loaded list is one longer than the recipe's, with an empty string at the end: for b2 the
    // recipe has 3 texts, so 4 are loaded and the one at index 3 is empty.
    const std::size_t n = recipe.texts[static_cast<std::size_t>(row.expected)].size();
    ASSERT_EQ(e.fw.texts.size(), n + 1);
    EXPECT_EQ(e.fw.texts[n], "");
  }
  auto o = openBytes(image);
  o->editor->chooseLanguage("b2");
  o->editor->confirmLanguage();
  // The recipe is written in UTF-8, but loaded texts are held in Windows-1251.
  EXPECT_EQ(o->editor->fw.texts[2], w1251("Меню"));
  // Confirmed once per run: a second double-click changes nothing.
  o->editor->chooseLanguage("b1");
  o->editor->confirmLanguage();
  EXPECT_EQ(o->editor->fw.langIndex, 2);
}

TEST(ConfirmLanguage, TheTerminatorAndTheLastLanguageLoadNothing) {
  LanguageRecipe recipe;
  recipe.list = {0, 1};
  recipe.texts = {{"", "a"}, {"", "b"}};
  // With two languages listed, b1 is the last language and b2 the terminator. Confirming either
  // still moves on to the resource tree, just with no texts.
  for (const char *key : {"b1", "b2"}) {
    SCOPED_TRACE(key);
    auto o = openBytes(makeLanguageImage(recipe).bin);
    o->editor->chooseLanguage(key);
    o->editor->confirmLanguage();
    EXPECT_TRUE(o->editor->fw.texts.empty());
    EXPECT_TRUE(o->editor->form.tMenuVisible);
  }
}
