#pragma once
// The key tree's edit commands, one row each: the word of the edit script, its help line,
// the window's entry and key, when the command applies and what it does. The edit script
// and the window's menu bar and popup are all built from these rows.

#include <span>
#include <string>
#include <string_view>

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
  // Its line in the edit script's help; empty when the line before tells it (up / down).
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
  // edit itself is the editor's to say, and the line is Done.
  Outcome (*run)(Editor &editor, Node *node, std::string_view text);
  bool startsGroup = false; // the window sets it off from the entries before it
};

// Every edit command, in the order the help lists them.
std::span<const EditAction> editActions();
const EditAction *findEditAction(std::string_view verb);

} // namespace tirvol
