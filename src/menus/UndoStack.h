#pragma once
// Undo and redo of the editor's edits. Every edit is one command holding the changes it
// made to the tree and to the chosen language's texts (each with what it replaced) and the
// selection around it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "menus/Tree.h"

namespace tirvol {

// Text number `number` of the chosen language got new words (Windows-1251).
struct TextChange {
  std::int32_t number = 0;
  std::string before, after;
};

// Gives a text of the chosen language the words of an undo or a redo.
using TextSetter = std::function<void(std::int32_t number, const std::string &words)>;

struct EditCommand {
  std::vector<TreeOp> ops;
  std::vector<TextChange> texts; // made before the tree's ops, taken back after them
  std::string selectedBefore;    // key of the selected node before the edit ("" for none)
  std::string selectedAfter;
};

class UndoStack {
public:
  // A new edit; what could be redone is dropped.
  void push(EditCommand command);
  [[nodiscard]] bool canUndo() const { return !done_.empty(); }
  [[nodiscard]] bool canRedo() const { return !undone_.empty(); }
  // Take back the last edit / do the last undone edit again. False when there is none.
  // setText applies the command's text changes (none when the edits change no text).
  bool undo(Tree &tree, const TextSetter &setText = {});
  bool redo(Tree &tree, const TextSetter &setText = {});
  // Empties both lists; the tree as it is now is the clean state.
  void clear();
  // The clean state: the tree as last saved or opened. Undoing or redoing back to it makes
  // the stack clean again; an edit made after undoing past it makes it unreachable.
  void setClean() { cleanAt_ = static_cast<std::ptrdiff_t>(done_.size()); }
  [[nodiscard]] bool isClean() const {
    return cleanAt_ == static_cast<std::ptrdiff_t>(done_.size());
  }

private:
  std::vector<EditCommand> done_;
  std::vector<EditCommand> undone_;
  std::ptrdiff_t cleanAt_ = 0; // edits done at the clean state, -1 when it cannot come back
};

} // namespace tirvol
