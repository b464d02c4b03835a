// An edit command is a rule of the key tree and a row of the edit table: the row's run hands
// the rule to Editor::applyEdit, which checks it, makes it one undoable step and says why it
// was refused. The row below is the test's own, one the editor does not have.
#include <gtest/gtest.h>

#include <climits>

#include "SampleEditor.h"
#include "app/editactions.h"
#include "cli/manual.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

constexpr char kLastAlready[] = "пункт и так последний";

// The rule: the item goes to the end of its key's menu; one that is there already is refused.
Outcome moveToEnd(Model &model, Node &item) {
  if (item.parent != nullptr && item.parent->children.back() == &item)
    return Outcome::refused(kLastAlready);
  return moveItemTo(model, item, INT_MAX);
}

const EditAction kLastRow{
    "last",
    "KEY",
    "пункт в конец меню своей кнопки",
    "В конец",
    "",
    "actLast",
    EditTarget::Key,
    false,
    [](const Editor &editor, const Node *node) { return canMove(editor.model, node).ok(); },
    [](Editor &editor, Node *node, std::string_view) {
      editor.applyEdit(node, canMove, moveToEnd);
      return Outcome{};
    }};

struct Sample : SampleEditor {
  Sample() : SampleEditor("editrows") {}
};

} // namespace

TEST(EditRows, ARowOfItsOwnIsAllANewCommandTakes) {
  Sample s;
  Tree &tree = s.editor.model.lmenu;
  Node *item = s.node("m231904");
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(tree.rowOf(*item), 0);
  const std::size_t items = item->parent->children.size();

  ASSERT_TRUE(kLastRow.can(s.editor, item));
  EXPECT_TRUE(kLastRow.run(s.editor, item, "").ok());
  EXPECT_EQ(tree.rowOf(*item), static_cast<int>(items) - 1);
  EXPECT_EQ(tree.selected(), item);
  EXPECT_EQ(s.editor.form.noticeCount, 0);

  // One undoable step, done again by redo.
  ASSERT_TRUE(s.editor.undo());
  EXPECT_EQ(tree.rowOf(*s.node("m231904")), 0);
  EXPECT_FALSE(s.editor.canUndo());
  ASSERT_TRUE(s.editor.redo());
  EXPECT_EQ(tree.rowOf(*s.node("m231904")), static_cast<int>(items) - 1);
}

TEST(EditRows, ARefusalOfTheCheckOrOfTheRuleIsSaidAndNothingIsRecorded) {
  const struct {
    const char *name;
    Node *(*target)(Sample &);
    bool fromRule; // the rule refused (its reason said), not the check
  } rows[] = {
      {"a key does not move", [](Sample &s) { return s.node("m231904")->parent; }, false},
      {"nothing selected", [](Sample &) -> Node * { return nullptr; }, false},
      {"the last item already", [](Sample &s) { return s.node("m231968"); }, true},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    Sample s;
    Node *target = row.target(s);
    const Outcome check = canMove(s.editor.model, target);
    ASSERT_EQ(check.ok(), row.fromRule);
    EXPECT_FALSE(s.editor.applyEdit(target, canMove, moveToEnd));
    EXPECT_EQ(s.editor.form.noticeCount, 1);
    EXPECT_EQ(s.editor.form.notice, row.fromRule ? std::string(kLastAlready) : check.text);
    EXPECT_FALSE(s.editor.canUndo());
  }
}

TEST(EditRows, ANodeOfTheResourceTreeIsNotEdited) {
  Sample s;
  Node *resource = s.editor.model.tMenu.find("p232352");
  ASSERT_NE(resource, nullptr);
  bool ran = false;
  EXPECT_FALSE(s.editor.applyEdit(
      resource, [](const Model &, const Node *) { return Outcome{}; },
      [&](Model &, Node &) {
        ran = true;
        return Outcome{};
      }));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(s.editor.canUndo());
}

TEST(EditRows, TheManualPagesGrammarTellsTheNewRow) {
  std::vector<EditAction> table(editActions().begin(), editActions().end());
  table.push_back(kLastRow);
  const std::string grammar = cli::manualEditCommands(table);
  EXPECT_TRUE(grammar.ends_with("         | \\fBlast\\fR \\fIKEY\\fR\n")) << grammar;
}
