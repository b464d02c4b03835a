// The edits of the key tree, drag and drop, and their undo: every edit runs inside
// recordEdit, which journals what it changed in the tree as one undoable command.
#include "app/Editor.h"

#include <cstdlib>

#include "menus/editing.h"

namespace tirvol {

void Editor::recordEdit(const std::function<void()> &edit) {
  EditCommand command;
  const Node *before = model.lmenu.selected();
  command.selectedBefore = before ? before->key : std::string();
  model.lmenu.setJournal(&command.ops);
  struct Detach {
    Tree &tree;
    ~Detach() { tree.setJournal(nullptr); }
  } detach{model.lmenu};
  edit();
  const Node *after = model.lmenu.selected();
  command.selectedAfter = after ? after->key : std::string();
  undoStack_.push(std::move(command));
}

void Editor::lmenu_KeyUp(int keyCode) {
  recordEdit([&] { tirvol::lmenu_KeyUp(model, host_, keyCode); });
}
void Editor::mnuDel_Click() {
  recordEdit([&] { deleteItem(model, host_); });
}
void Editor::mnuUp_Click() { lmenu_KeyUp(VK_ADD); }
void Editor::mnuDown_Click() { lmenu_KeyUp(VK_SUBTRACT); }

void Editor::dragItemTo(const std::string &itemKey, int row) {
  Node *item = model.lmenu.find(itemKey);
  if (!item || !item->parent)
    return;
  recordEdit([&] {
    model.lmenu.select(item);
    int steps = row - model.lmenu.rowOf(*item);
    const int code = steps < 0 ? VK_ADD : VK_SUBTRACT;
    for (steps = std::abs(steps); steps > 0; --steps) {
      const Node *selected = model.lmenu.selected();
      const int before = selected ? model.lmenu.rowOf(*selected) : -1;
      tirvol::lmenu_KeyUp(model, host_, code);
      selected = model.lmenu.selected();
      if (!selected || model.lmenu.rowOf(*selected) == before)
        break; // at the end of the menu, or an item the keys do not move
    }
  });
}

bool Editor::dropResource(const std::string &resourceKey, const std::string &lmenuKey) {
  Node *resource = model.tMenu.find(resourceKey);
  Node *target = model.lmenu.find(lmenuKey);
  if (!resource || !target)
    return false;
  model.tMenu.select(resource);
  model.lmenu.select(target);
  return tMenu_DblClick();
}

bool Editor::undo() { return undoStack_.undo(model.lmenu); }
bool Editor::redo() { return undoStack_.redo(model.lmenu); }

bool Editor::lmenu_MouseUp(Node *node) {
  if (!node)
    return false;
  if (!node->key.empty() && node->key[0] == 'k') {
    // The title edit works on the key under the pointer, so that node is selected first and
    // the in-place editor opens on it.
    model.lmenu.select(node);
    TitleEdit edit = beginTitleEdit(model, *node);
    keyNameEdit_ = std::move(edit.keyName);
    titleEditText_ = std::move(edit.title);
    return false;
  }
  return true;
}

void Editor::lmenu_AfterLabelEdit(const std::string &newText) {
  recordEdit([&] { endLabelEdit(model, keyNameEdit_, newText); });
}
bool Editor::tMenu_DblClick() {
  bool added = false;
  recordEdit([&] { added = tirvol::tMenu_DblClick(model); });
  return added;
}

} // namespace tirvol
