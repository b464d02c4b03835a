// Names typed into the rename and title editors, and edits the save cannot carry.
#include <gtest/gtest.h>

#include "ImageBuilder.h"
#include "ScriptedHost.h"
#include "app/Editor.h"
#include "sample/sample.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::test;

TEST(CheckName, RefusesControlCharactersAndWarnsAboutWhatThePhoneWillNotShow) {
  const struct {
    std::string typed;
    const char *refusal; // part of it, "" for none
    const char *warning; // part of the first warning, "" for none
  } rows[] = {
      {"Игры", "", ""},
      {"Wap 2.0", "", ""},
      {std::string("Иг\0ры", 5), "управляющие символы (код 0)", ""},
      {"Игры\tи", "управляющие символы (код 9)", ""},
      {"", "", "Пустое название"},
      {"日本語", "", "Буквы «日本語» телефон не покажет: они станут «?»"},
      {"Цена 5€", "", "Буквы «€» телефон прочтёт иначе"},
      {"Что?", "", ""},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.typed);
    const NameCheck c = checkName(row.typed);
    EXPECT_EQ(c.refusal.has_value(), *row.refusal != '\0');
    if (c.refusal) {
      EXPECT_NE(c.refusal->find(row.refusal), std::string::npos) << *c.refusal;
    }
    if (*row.warning == '\0') {
      EXPECT_TRUE(c.warnings.empty()) << c.warnings.front();
    } else {
      ASSERT_FALSE(c.warnings.empty());
      EXPECT_NE(c.warnings.front().find(row.warning), std::string::npos) << c.warnings.front();
    }
  }
}

TEST(UncarriedEdit, ATitleOnASingleItemKeyIsMarkedUntilASecondItemGivesItAMenu) {
  const std::string dir = tempDir("carry");
  writeFile(dir + "/s.bin", makeSampleImage());
  writeFile(dir + "/own.mnu", makeSampleMap());
  ScriptedHost host;
  Editor editor(host, dir);
  editor.model.mapPath = dir + "/own.mnu";
  editor.startUp(dir + "/s.bin");
  editor.confirmLanguage();
  Node *key = editor.model.lmenu.find("ki");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->children.size(), 1u);
  EXPECT_FALSE(editor.uncarriedEdit(*key)); // untouched
  EXPECT_TRUE(editor.droppedEdits().empty());

  editor.setTitle(key, w1251("Браузер"));
  const auto why = editor.uncarriedEdit(*key);
  ASSERT_TRUE(why);
  EXPECT_NE(why->find("второй пункт даст ей меню"), std::string::npos) << *why;
  EXPECT_EQ(editor.droppedEdits(), std::vector<std::string>{*why});

  // A control character is refused: the title stays.
  editor.setTitle(key, std::string("Бра\x01узер"));
  EXPECT_EQ(key->text, w1251("i > Браузер"));
  EXPECT_NE(editor.form.notice.find("управляющие символы"), std::string::npos);
  editor.rename(key->children.front(), "");
  EXPECT_NE(editor.form.notice.find("Пустое название"), std::string::npos);
  editor.rename(key->children.front(), w1251("Wap браузер"));

  ASSERT_TRUE(editor.addResource(editor.model.tMenu.find("p232384"), key));
  EXPECT_FALSE(editor.uncarriedEdit(*key));
  EXPECT_TRUE(editor.droppedEdits().empty());
}
