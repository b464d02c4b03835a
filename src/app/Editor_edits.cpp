// The edits of the key tree and their undo: every edit runs inside recordEdit, which journals
// what it changed in the tree as one undoable command; a refusal says why (refuse).
#include "app/Editor.h"
#include "text/cp1251.h"

#include "menus/editing.h"

namespace tirvol {

void Editor::recordEdit(const std::function<void()> &edit, Node *target,
                        std::vector<TextChange> texts) {
  // The edit acts on what the user sees selected: its target is selected first, so that the
  // undo comes back to it.
  if (target != nullptr)
    model.lmenu.select(target);
  EditCommand command;
  command.texts = std::move(texts);
  for (const TextChange &change : command.texts)
    putTextWords(change.number, change.after);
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

void Editor::refuse(const Outcome &outcome) {
  if (outcome.ok())
    return;
  // The last item of a key's menu has always been kept with a message box; every other
  // refusal of an edit is a line in the status bar.
  if (outcome.text == kLastItemStays) {
    host_.message(outcome.text, "", Icon::None);
    return;
  }
  form.notice = outcome.text;
  ++form.noticeCount;
  host_.notice(outcome.text);
}

Outcome Editor::canMove(const Node *item) const { return tirvol::canMove(model, item); }
Outcome Editor::canDelete(const Node *item) const { return tirvol::canDelete(model, item); }
Outcome Editor::canAdd(const Node *resource, const Node *target) const {
  return tirvol::canAdd(model, resource, target);
}
Outcome Editor::canAdd(const Node *resource) const { return canList(model, resource); }

bool Editor::nameAccepted(std::string_view typed) { return typedAccepted(checkName(typed)); }

bool Editor::typedAccepted(const Outcome &check) {
  if (!check.ok()) {
    refuse(check);
    return false;
  }
  for (const std::string &warning : check.warnings) {
    form.notice = warning;
    ++form.noticeCount;
    host_.notice(warning);
  }
  return true;
}

void Editor::rename(Node *node, const std::string &text) {
  renameChecked(node, text, cp1251ToUtf8(text));
}

void Editor::renameTyped(Node *node, std::string_view typed) {
  renameChecked(node, utf8ToCp1251(typed), typed);
}

void Editor::setTitle(Node *key, const std::string &title) {
  setTitleChecked(key, title, cp1251ToUtf8(title));
}

void Editor::setTitleTyped(Node *key, std::string_view typed) {
  setTitleChecked(key, utf8ToCp1251(typed), typed);
}

void Editor::renameChecked(Node *node, const std::string &text, std::string_view typed) {
  if (node == nullptr || model.lmenu.find(node->key) != node) {
    refuse(Outcome::refused("Выберите пункт или кнопку, которые переименовать"));
    return;
  }
  // An empty text on a key takes its title away: no name to check.
  if (!(text.empty() && node->parent == nullptr) && !nameAccepted(typed))
    return;
  recordEdit([&] { tirvol::rename(model, *node, text); }, node);
}

void Editor::setTitleChecked(Node *key, const std::string &title, std::string_view typed) {
  if (key == nullptr || model.lmenu.find(key->key) != key) {
    refuse(Outcome::refused("Выберите кнопку"));
    return;
  }
  if (!title.empty() && !nameAccepted(typed))
    return;
  Outcome outcome;
  recordEdit([&] { outcome = tirvol::setTitle(model, *key, title); }, key);
  refuse(outcome);
}

std::string Editor::beginTitleEdit(Node &key) {
  // The in-place editor opens on the selected node: the key under the pointer.
  model.lmenu.select(&key);
  return tirvol::beginTitleEdit(model, key);
}

bool Editor::applyEdit(Node *target, const EditCheck &can, const EditRule &rule) {
  Outcome outcome = can(model, target);
  // A node of another tree (the resources) or one deleted since is not the key tree's to edit.
  const bool inTree = target != nullptr && model.lmenu.find(target->key) == target;
  if (outcome && inTree)
    recordEdit([&] { outcome = rule(model, *target); }, target);
  refuse(outcome);
  return inTree && outcome.ok();
}

// The delete checks canDelete itself: the last item of a menu is refused with its box.
void Editor::deleteItem(Node *item) { applyEdit(item, tirvol::canDelete, tirvol::deleteItem); }

void Editor::moveItem(Node *item, Direction direction) {
  applyEdit(item, tirvol::canMove,
            [direction](Model &m, Node &n) { return tirvol::moveItem(m, n, direction); });
}

void Editor::dragItemTo(Node *item, int index) {
  applyEdit(item, tirvol::canMove, [index](Model &m, Node &n) { return moveItemTo(m, n, index); });
}

bool Editor::addResource(const Node *resource, Node *target) {
  return applyEdit(
      target, [resource](const Model &m, const Node *t) { return tirvol::canAdd(m, resource, t); },
      [resource](Model &m, Node &t) { return tirvol::addResource(m, *resource, t); });
}

void Editor::pressKey(Node *node, KeyCommand command) {
  if (command == KeyCommand::None)
    return;
  if (Outcome outcome = canMove(node); !outcome) {
    refuse(outcome);
    return;
  }
  switch (command) {
  case KeyCommand::Delete:
    deleteItem(node);
    break;
  case KeyCommand::Up:
    moveItem(node, Direction::Up);
    break;
  case KeyCommand::Down:
    moveItem(node, Direction::Down);
    break;
  case KeyCommand::None:
    break;
  }
}

bool Editor::undo() {
  return undoStack_.undo(
      model.lmenu, [this](std::int32_t n, const std::string &words) { putTextWords(n, words); });
}
bool Editor::redo() {
  return undoStack_.redo(
      model.lmenu, [this](std::int32_t n, const std::string &words) { putTextWords(n, words); });
}

} // namespace tirvol
