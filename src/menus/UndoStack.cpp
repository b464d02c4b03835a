#include "menus/UndoStack.h"

#include "menus/TreeOps.h"

namespace tirvol {

namespace {
void selectKey(Tree &tree, const std::string &key) {
  tree.select(key.empty() ? nullptr : tree.find(key));
}
} // namespace

void UndoStack::push(EditCommand command) {
  if (command.ops.empty() && command.texts.empty())
    return;
  // The clean state lay among the undone edits, which this edit drops.
  if (cleanAt_ > static_cast<std::ptrdiff_t>(done_.size()))
    cleanAt_ = -1;
  done_.push_back(std::move(command));
  undone_.clear();
}

bool UndoStack::undo(Tree &tree, const TextSetter &setText) {
  if (done_.empty())
    return false;
  EditCommand command = std::move(done_.back());
  done_.pop_back();
  for (auto it = command.ops.rbegin(); it != command.ops.rend(); ++it)
    undoOp(tree, *it);
  if (setText)
    for (auto it = command.texts.rbegin(); it != command.texts.rend(); ++it)
      setText(it->number, it->before);
  selectKey(tree, command.selectedBefore);
  undone_.push_back(std::move(command));
  return true;
}

bool UndoStack::redo(Tree &tree, const TextSetter &setText) {
  if (undone_.empty())
    return false;
  EditCommand command = std::move(undone_.back());
  undone_.pop_back();
  if (setText)
    for (const TextChange &change : command.texts)
      setText(change.number, change.after);
  for (const auto &op : command.ops)
    redoOp(tree, op);
  selectKey(tree, command.selectedAfter);
  done_.push_back(std::move(command));
  return true;
}

void UndoStack::clear() {
  done_.clear();
  undone_.clear();
  cleanAt_ = 0;
}

} // namespace tirvol
