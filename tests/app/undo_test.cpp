// Undo and redo restore the exact key tree, for every kind of edit.
#include <gtest/gtest.h>

#include "SampleEditor.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// Keys, texts, tags and order of the whole tree, as one text.
std::string dump(const Tree &tree) {
  std::string out;
  // The marks keep the kinds of tag apart: the number 5 gives #5, the text 5 gives '5', and a tag
  // that is neither gives a dash.
  auto tagText = [](const Tag &t) {
    if (const auto *n = tagNumber(t))
      return "#" + std::to_string(*n);
    // The qualification is needed because the lambda has the same name and hides the function.
    if (const auto *s = tirvol::tagText(t))
      return "'" + *s + "'";
    return std::string("-");
  };
  // A std::function, because the lambda has to call itself by name.
  std::function<void(const Node &, int)> walk = [&](const Node &n, int depth) {
    // One leading space per level, so a node that changes its parent's level changes the dump even
    // if its own fields stay the same.
    out += std::string(static_cast<std::size_t>(depth), ' ') + n.key + "|" + n.text + "|" +
           tagText(n.tag) + "\n";
    for (const Node *c : n.children)
      walk(*c, depth + 1);
  };
  for (const Node *r : tree.roots())
    walk(*r, 0);
  return out;
}

struct Sample : SampleEditor {
  Sample() : SampleEditor("undo") {}
};

} // namespace

TEST(Undo, EveryKindOfEditIsTakenBackAndDoneAgain) {
  const struct {
    const char *name;
    const char *script;
  } rows[] = {
      {"rename", "rename m231904 Напомнить\n"},
      {"title", "title kc Мои напоминания\n"},
      {"title emptied", "title kc \n"},
      {"delete", "delete m232032\n"},
      {"delete a p item through the popup", "add kвверх p232352\ndelete p229376\n"},
      {"move up", "up m232064\n"},
      {"move down", "down m231904\n"},
      {"add", "add kвверх p232352\n"},
      {"add under an item", "add m262368 p232320\n"},
      {"a text a menu shows", "text 12 Ежедневник\n"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    Sample s;
    auto &tree = s.editor.model.lmenu;
    const std::string before = dump(tree);
    s.run(row.script);
    const std::string after = dump(tree);
    ASSERT_NE(before, after);
    while (s.editor.undo()) {
    }
    EXPECT_EQ(dump(tree), before);
    while (s.editor.redo()) {
    }
    EXPECT_EQ(dump(tree), after);
  }
}

TEST(Undo, MovesKeepTheSelectionAndANewEditDropsTheRedo) {
  Sample s;
  auto &tree = s.editor.model.lmenu;
  s.run("up m232064\n");
  ASSERT_EQ(tree.selected()->key, "m232064");
  ASSERT_TRUE(s.editor.undo());
  EXPECT_EQ(tree.selected()->key, "m232064");
  // Rows count from 0, so the item is back in third place.
  EXPECT_EQ(tree.rowOf(*tree.find("m232064")), 2);
  EXPECT_TRUE(s.editor.canRedo());
  // A new edit, even on another item, discards the undone move.
  s.run("rename m232000 x\n");
  EXPECT_FALSE(s.editor.canRedo());
  EXPECT_FALSE(s.editor.redo());
}

TEST(Undo, RefusedEditsAndSavesAreNotOnTheStack) {
  Sample s;
  // The last item of a key cannot go; nothing to undo then.
  s.run("delete m231904\ndelete m231936\ndelete m231968\n");
  // Two of the three deletions went through, so two undos succeed and the third finds nothing.
  ASSERT_TRUE(s.editor.undo());
  ASSERT_TRUE(s.editor.undo());
  EXPECT_FALSE(s.editor.undo());
  s.run("up m231904\n"); // the first item: nothing moves
  EXPECT_FALSE(s.editor.canUndo());
}

TEST(Undo, TheAnalysisRefillIsOneChange) {
  Sample s;
  auto &tree = s.editor.model.lmenu;
  // The refill brings back an item that the user deleted and the image still holds.
  s.run("delete m231936\n");
  // Taken after the deletion, so the undo below must take back the refill alone and leave the item
  // deleted.
  const std::string before = dump(tree);
  s.editor.analyse();
  const std::string after = dump(tree);
  ASSERT_NE(before, after);
  ASSERT_TRUE(s.editor.undo());
  EXPECT_EQ(dump(tree), before);
  ASSERT_TRUE(s.editor.redo());
  EXPECT_EQ(dump(tree), after);
}

TEST(Undo, ScriptLinesUndoAndRedo) {
  Sample s;
  auto &tree = s.editor.model.lmenu;
  const std::string before = dump(tree);
  s.run("rename m231904 A\nrename m231904 B\nundo\nundo\n");
  EXPECT_EQ(dump(tree), before);
  // Redo starts with the edit undone last, which is the first rename, so the text becomes A and
  // not B.
  s.run("redo\n");
  EXPECT_EQ(tree.find("m231904")->text, "A");
}

TEST(Undo, ATextsNewWordsAreTakenBackAndDoneAgainWithTheTreesEdits) {
  Sample s;
  auto &tree = s.editor.model.lmenu;
  const std::string before = dump(tree);
  std::vector<std::int32_t> heard;
  s.editor.onTextChanged([&](std::int32_t n) { heard.push_back(n); });
  s.run("text 1 Ага\nrename m231904 A\ntext 1 Угу\n");
  EXPECT_TRUE(s.editor.modified());
  EXPECT_TRUE(s.editor.textChanged(1));
  EXPECT_EQ(s.editor.textWords(1), w1251("Угу"));

  ASSERT_TRUE(s.editor.undo());
  EXPECT_EQ(s.editor.textWords(1), w1251("Ага"));
  ASSERT_TRUE(s.editor.undo());
  ASSERT_TRUE(s.editor.undo());
  EXPECT_EQ(s.editor.textWords(1), w1251("Да"));
  EXPECT_FALSE(s.editor.textChanged(1)) << "back to the image's words";
  EXPECT_FALSE(s.editor.modified());
  EXPECT_EQ(dump(tree), before);
  EXPECT_TRUE(s.editor.model.changedTexts.empty()) << "a save then writes no text block";

  while (s.editor.redo()) {
  }
  EXPECT_EQ(s.editor.textWords(1), w1251("Угу"));
  EXPECT_TRUE(s.editor.textChanged(1));
  EXPECT_EQ(heard, (std::vector<std::int32_t>{1, 1, 1, 1, 1, 1}));

  // The image's words typed again: unchanged, though the edit is one more step to undo.
  s.run("text 1 Да\n");
  EXPECT_FALSE(s.editor.textChanged(1));
  EXPECT_TRUE(s.editor.modified());
  // The same words again change nothing and are no step.
  s.run("text 1 Да\n");
  ASSERT_TRUE(s.editor.undo());
  EXPECT_EQ(s.editor.textWords(1), w1251("Угу"));
}
