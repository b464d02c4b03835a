// Names typed into the rename and title editors, and edits the save cannot carry.
#include <gtest/gtest.h>

#include "ImageBuilder.h"
#include "ScriptedHost.h"
#include "app/Editor.h"
#include "core/files.h"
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
    const Outcome c = checkName(row.typed);
    EXPECT_EQ(c.status, *row.refusal != '\0' ? Status::Refused : Status::Done);
    if (!c.ok()) {
      EXPECT_NE(c.text.find(row.refusal), std::string::npos) << c.text;
    }
    if (*row.warning == '\0') {
      EXPECT_TRUE(c.warnings.empty()) << c.warnings.front();
    } else {
      ASSERT_FALSE(c.warnings.empty());
      EXPECT_NE(c.warnings.front().find(row.warning), std::string::npos) << c.warnings.front();
    }
  }
}

namespace {

// The sample opened with its map and its language confirmed.
struct SampleEditor {
  std::string dir = tempDir("carry");
  ScriptedHost host;
  Editor editor{host, dir};
  SampleEditor() {
    writeFile(dir + "/s.bin", makeSampleImage());
    writeFile(dir + "/own.mnu", makeSampleMap());
    editor.model.mapPath = dir + "/own.mnu";
    editor.startUp(dir + "/s.bin");
    editor.confirmLanguage();
  }
};

} // namespace

// What the window's in-place editor and the edit script pass on: the text as typed, in UTF-8.
// The check sees the letters before Windows-1251 turns those it lacks into "?", says each
// warning once, and the edit is one undoable step; a refusal changes nothing.
TEST(TypedNames, AreCheckedAsTypedThenConvertedAsOneUndoableStep) {
  const struct {
    const char *what;
    bool title; // the title of key c, else the name of its first item
    std::string typed;
    const char *notice;   // the one notice said ("" for none)
    const char *treeText; // what the tree then holds (UTF-8), nullptr: unchanged
  } rows[] = {
      {"plain Cyrillic", false, "Мои игры", "", "Мои игры"},
      {"Japanese", false, "日本語", "Буквы «日本語» телефон не покажет: они станут «?».", "???"},
      {"emoji", false, "Игры 😀", "Буквы «😀» телефон не покажет", "Игры ?"},
      {"euro sign", false, "Цена 5€", "Буквы «€» телефон прочтёт иначе, чем написано.", "Цена 5€"},
      {"NUL", false, std::string("Иг\0ры", 5), "управляющие символы (код 0)", nullptr},
      {"tab", false, "Игры\tи", "управляющие символы (код 9)", nullptr},
      {"empty name", false, "", "Пустое название: телефон покажет пустую строку.", ""},
      // An edit script may hold bytes that are no UTF-8: the warning names them as U+FFFD.
      {"no UTF-8", false,
       "A\xFF\xC3"
       "B",
       "Буквы «\uFFFD» телефон не покажет", "A??B"},
      {"plain title", true, "Органайзер", "", "c > Органайзер"},
      {"Japanese title", true, "日本", "Буквы «日本» телефон не покажет", "c > ??"},
      {"control in title", true, "Ор\x01г", "управляющие символы (код 1)", nullptr},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    SampleEditor s;
    Editor &editor = s.editor;
    Node *key = editor.model.lmenu.find("kc");
    ASSERT_NE(key, nullptr);
    ASSERT_GE(key->children.size(), 2u);
    Node *target = row.title ? key : key->children.front();
    const std::string before = target->text;
    const int noticesBefore = editor.form.noticeCount;
    const std::size_t hostNotices = s.host.notices.size();

    if (row.title)
      editor.setTitleTyped(target, row.typed);
    else
      editor.renameTyped(target, row.typed);

    const int said = *row.notice == '\0' ? 0 : 1;
    EXPECT_EQ(editor.form.noticeCount - noticesBefore, said) << editor.form.notice;
    EXPECT_EQ(s.host.notices.size() - hostNotices, static_cast<std::size_t>(said));
    if (said != 0) {
      EXPECT_NE(editor.form.notice.find(row.notice), std::string::npos) << editor.form.notice;
    }
    if (row.treeText == nullptr) {
      EXPECT_EQ(target->text, before);
      EXPECT_FALSE(editor.canUndo());
      continue;
    }
    EXPECT_EQ(target->text, w1251(row.treeText));
    EXPECT_EQ(editor.canUndo(), target->text != before);
    if (editor.canUndo()) {
      ASSERT_TRUE(editor.undo());
      EXPECT_EQ(editor.model.lmenu.find(target->key)->text, before);
      EXPECT_FALSE(editor.canUndo());
    }
  }
}

TEST(UncarriedEdit, ATitleOnASingleItemKeyIsMarkedUntilASecondItemGivesItAMenu) {
  SampleEditor s;
  Editor &editor = s.editor;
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

// A save whose only edit is one it cannot carry (keys that open a single item each, a title
// given to one) writes nothing, and the status bar's last panel says why rather than the bare
// "no changes"; the edit is named to the host too.
TEST(UncarriedEdit, ASaveOfSuchEditsAloneSaysSo) {
  const std::string dir = tempDir("carry-only");
  writeFile(dir + "/s.bin", makeSampleImage());
  std::string map = makeSampleMap();
  map = map.substr(0, map.find("[keys]")) + w1251("[keys]\r\nвверх=0x20000\r\ni=0x20010\r\n");
  writeFile(dir + "/own.mnu", map);
  ScriptedHost host;
  Editor editor(host, dir);
  editor.model.mapPath = dir + "/own.mnu";
  editor.startUp(dir + "/s.bin");
  editor.confirmLanguage();
  ASSERT_EQ(editor.model.lmenu.roots().size(), 2u);
  editor.setTitleTyped(editor.model.lmenu.find("ki"), "Браузер");
  host.dialogAnswers.push_back(dir + "/p.dif");
  editor.save();
  EXPECT_EQ(editor.lastSave().status, Status::Unchanged);
  EXPECT_FALSE(fileExists(dir + "/p.dif"));
  EXPECT_EQ(editor.form.done, "Не записано: все правки такие, что сохранение их не переносит (1)");
  ASSERT_EQ(editor.lastDropped().size(), 1u);
  EXPECT_NE(editor.form.doneTooltip.find(editor.lastDropped().front()), std::string::npos);
  EXPECT_EQ(host.notices.back(), editor.lastDropped().front());
}
