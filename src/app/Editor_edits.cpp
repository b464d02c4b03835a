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

void Editor::refuse(const Verdict &verdict) {
  if (verdict.allowed())
    return;
  if (verdict.inBox) {
    host_.message(verdict.why, "", Icon::None);
    return;
  }
  form.notice = verdict.why;
  ++form.noticeCount;
  host_.notice(verdict.why);
}

Verdict Editor::canMove(const Node *item) const { return tirvol::canMove(model, item); }
Verdict Editor::canDelete(const Node *item) const { return tirvol::canDelete(model, item); }
Verdict Editor::canAdd(const Node *resource, const Node *target) const {
  return tirvol::canAdd(model, resource, target);
}
Verdict Editor::canAdd(const Node *resource) const { return canList(model, resource); }

bool Editor::nameAccepted(std::string_view typed) { return typedAccepted(checkName(typed)); }

bool Editor::typedAccepted(const NameCheck &check) {
  if (check.refusal) {
    refuse({*check.refusal});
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
    refuse({"Выберите пункт или кнопку, которые переименовать"});
    return;
  }
  // An empty text on a key takes its title away: no name to check.
  if (!(text.empty() && node->parent == nullptr) && !nameAccepted(typed))
    return;
  recordEdit([&] { tirvol::rename(model, *node, text); }, node);
}

void Editor::setTitleChecked(Node *key, const std::string &title, std::string_view typed) {
  if (key == nullptr || model.lmenu.find(key->key) != key) {
    refuse({"Выберите кнопку"});
    return;
  }
  if (!title.empty() && !nameAccepted(typed))
    return;
  Verdict verdict;
  recordEdit([&] { verdict = tirvol::setTitle(model, *key, title); }, key);
  refuse(verdict);
}

std::string Editor::beginTitleEdit(Node &key) {
  // The in-place editor opens on the selected node: the key under the pointer.
  model.lmenu.select(&key);
  return tirvol::beginTitleEdit(model, key);
}

void Editor::deleteItem(Node *item) {
  // The delete checks canDelete itself: the last item of a menu is refused with its box.
  Verdict verdict = canDelete(item);
  if (item != nullptr && model.lmenu.find(item->key) == item)
    recordEdit([&] { verdict = tirvol::deleteItem(model, *item); }, item);
  refuse(verdict);
}

void Editor::moveItem(Node *item, Direction direction) {
  Verdict verdict = canMove(item);
  if (verdict)
    recordEdit([&] { verdict = tirvol::moveItem(model, *item, direction); }, item);
  refuse(verdict);
}

void Editor::dragItemTo(Node *item, int index) {
  Verdict verdict = canMove(item);
  if (verdict)
    recordEdit([&] { verdict = moveItemTo(model, *item, index); }, item);
  refuse(verdict);
}

bool Editor::addResource(const Node *resource, Node *target) {
  Verdict verdict = canAdd(resource, target);
  if (verdict)
    recordEdit([&] { verdict = tirvol::addResource(model, *resource, *target); }, target);
  refuse(verdict);
  return verdict.allowed();
}

void Editor::pressKey(Node *node, KeyCommand command) {
  if (command == KeyCommand::None)
    return;
  if (Verdict verdict = canMove(node); !verdict) {
    refuse(verdict);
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
