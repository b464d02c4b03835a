#pragma once
// The key tree's edit commands, one row each: the word of the edit script, its help line,
// the window's entry and key, when the command applies and what it does. The edit script
// and the window's menu bar and popup are all built from these rows.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Outcome.h"

namespace tirvol {

class Editor;
struct Node;

// What an edit line names after its verb.
enum class EditTarget {
  None, // undo, redo: nothing
  Text, // a text number and its new words
  Key,  // a node of the key tree, then what the command takes
};

struct EditAction {
  std::string_view verb;
  // What the line names after the verb, as the help writes it ("KEY TEXT"; empty: nothing).
  std::string_view arguments;
  // What it does, for the edit script's help and the manual page's grammar of the script
  // ("\n" breaks the line); empty when the row before tells it too (up / down, undo / redo).
  std::string_view help;
  // The window's entry and the key it names ("" where the window offers none), as
  // QKeySequence reads it in its portable form.
  const char *label;
  const char *shortcut;
  const char *objectName;
  EditTarget target;
  bool takesText; // words after the KEY; otherwise words there are a mistake
  // Whether it applies to the node now (the window greys it otherwise).
  bool (*can)(const Editor &editor, const Node *node);
  // Does it: `text` is what follows the target, as typed (UTF-8). A line that cannot be run
  // (a code that is not a number, no such resource) is Refused with why; a refusal of the
  // edit itself is the editor's to say, and the line is Done. A rule of the key tree is
  // applied through Editor::applyEdit, which checks it, records it and says its refusal.
  Outcome (*run)(Editor &editor, Node *node, std::string_view text);
  bool startsGroup = false; // the window sets it off from the entries before it
};

// Every edit command, in the order the help lists them.
std::span<const EditAction> editActions();
const EditAction *findEditAction(std::string_view verb);

// The rows told together by the help and the manual page: each row that has a help line with
// the rows right after it that have none (up and down, undo and redo).
std::vector<std::span<const EditAction>> editHelpGroups(std::span<const EditAction> actions);

} // namespace tirvol
