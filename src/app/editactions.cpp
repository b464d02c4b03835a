/*
 * Holds the table of edit commands and the small functions its rows point to. A row is reached by
 * its verb or by walking the whole table; its can tells whether the command applies to a node, and
 * its run carries it out. The run functions turn the typed words into arguments and hand the edit
 * to Editor. A refusal returned from here means the words could not be used, while a refusal of
 * the edit itself is left to Editor. The rows are constants with static lifetime, so spans and
 * pointers to them stay valid.
 */
#include "app/editactions.h"

#include <array>

#include "app/Editor.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

// A decimal number of up to `digits` digits (a key code, a text number).
bool parseCode(std::string_view text, int &code, std::size_t digits = 5) {
  // The length limit keeps std::stoi below in range: even nine digits give at most 999999999,
  // which fits a 32-bit int. Empty text is rejected here, since the loop would let it pass.
  bool ok = !text.empty() && text.size() <= digits;
  for (char c : text)
    ok = ok && c >= '0' && c <= '9';
  // On failure code keeps the value the caller gave it.
  if (ok)
    code = std::stoi(std::string(text));
  return ok;
}

// The virtual-key codes of the `key KEY CODE` line, as the phone editor's window reported
// them: Delete 46, the numeric keypad's "+" 107 and "-" 109, the main keyboard's "=/+" 187
// and "-" 189. Other codes do nothing.
KeyCommand commandForKeyCode(int code) {
  switch (code) {
  case 46:
    return KeyCommand::Delete;
  case 107:
  case 187:
    return KeyCommand::Up;
  case 109:
  case 189:
    return KeyCommand::Down;
  default:
    return KeyCommand::None;
  }
}

bool anyNode(const Editor &, const Node *node) { return node != nullptr; }
bool always(const Editor &, const Node *) { return true; }
// The null test comes first, so canDelete is asked only about a real node.
bool deletable(const Editor &editor, const Node *node) {
  return node != nullptr && editor.canDelete(node).ok();
}
bool movable(const Editor &editor, const Node *node) {
  return node != nullptr && editor.canMove(node).ok();
}

Outcome rename(Editor &editor, Node *node, std::string_view text) {
  editor.renameTyped(node, text);
  return {};
}
Outcome title(Editor &editor, Node *node, std::string_view text) {
  editor.setTitleTyped(node, text);
  return {};
}
Outcome remove(Editor &editor, Node *node, std::string_view) {
  editor.deleteItem(node);
  return {};
}
// A number with no command is not refused: 50 parses, becomes KeyCommand::None and still goes to
// pressKey, whereas "4x" is refused here.
Outcome pressCode(Editor &editor, Node *node, std::string_view text) {
  int code = 0;
  if (!parseCode(text, code))
    return Outcome::refused("код клавиши не число: " + std::string(text));
  editor.pressKey(node, commandForKeyCode(code));
  return {};
}
Outcome up(Editor &editor, Node *node, std::string_view) {
  editor.pressKey(node, KeyCommand::Up);
  return {};
}
Outcome down(Editor &editor, Node *node, std::string_view) {
  editor.pressKey(node, KeyCommand::Down);
  return {};
}
Outcome add(Editor &editor, Node *node, std::string_view text) {
  // The typed text is UTF-8 and the resource tree is searched with Windows-1251 keys, so it is
  // converted first; the refusal quotes the text as typed.
  const Node *resource = editor.model.tMenu.find(utf8ToCp1251(text));
  if (!resource)
    return Outcome::refused("нет узла " + std::string(text) + " в дереве ресурсов");
  editor.addResource(resource, node);
  return {};
}
// The new words go as typed, checked before letters Windows-1251 lacks are lost.
Outcome setText(Editor &editor, Node *, std::string_view text) {
  // Only the first space separates: "12 два слова" gives number 12 and words "два слова", and
  // further spaces belong to the words. Without a space, substr up to npos takes the whole text as
  // the number and the words are empty.
  const auto sp = text.find(' ');
  const std::string_view number = text.substr(0, sp);
  int n = 0;
  if (!parseCode(number, n, 9))
    return Outcome::refused("номер текста не число: " + std::string(number));
  // The bool result is dropped because setTextTyped itself reports a number outside the language's
  // texts, and unchanged words are no error.
  editor.setTextTyped(n, sp == std::string_view::npos ? std::string_view{} : text.substr(sp + 1));
  return {};
}
Outcome undo(Editor &editor, Node *, std::string_view) {
  editor.undo();
  return {};
}
Outcome redo(Editor &editor, Node *, std::string_view) {
  editor.redo();
  return {};
}

constexpr auto kKey = EditTarget::Key;

// The order of the rows matters: a row with empty help is explained by the row above it, so down
// must follow up and redo must follow undo.
const std::array kActions{
    EditAction{"rename", "KEY TEXT", "переименовать пункт (у кнопки — заголовок её меню)",
               "Переименовать", "F2", "actRename", kKey, true, anyNode, rename},
    EditAction{"title", "KEY TEXT", "заголовок меню кнопки (правый щелчок по кнопке)", "", "", "",
               kKey, true, anyNode, title},
    EditAction{"delete", "KEY", "«Удалить»", "Удалить", "Del", "actDelete", kKey, false, deletable,
               remove},
    EditAction{"key", "KEY CODE", "отпустить клавишу: 46 Delete, 107 и 187 «+», 109 и 189 «-»", "",
               "", "", kKey, true, anyNode, pressCode},
    EditAction{"up", "KEY", "«+» / «-»: пункт выше или ниже", "Переместить вверх", "+", "actUp",
               kKey, false, movable, up, true},
    EditAction{"down", "KEY", "", "Переместить вниз", "-", "actDown", kKey, false, movable, down},
    EditAction{"add", "KEY RESOURCE", "двойной щелчок по RESOURCE: в конец меню кнопки KEY", "", "",
               "", kKey, true, anyNode, add},
    EditAction{"text", "N TEXT",
               "новые слова текста № N выбранного языка (--lang): при\n"
               "сохранении — блок текста, как у текстов меню",
               "", "", "", EditTarget::Text, true, always, setText},
    EditAction{"undo", "", "Ctrl+Z / Ctrl+Shift+Z", "Отменить", "Ctrl+Z", "undo", EditTarget::None,
               false, [](const Editor &e, const Node *) { return e.canUndo(); }, undo, true},
    EditAction{"redo", "", "", "Повторить", "Ctrl+Shift+Z; Ctrl+Y", "redo", EditTarget::None, false,
               [](const Editor &e, const Node *) { return e.canRedo(); }, redo},
};

} // namespace

std::span<const EditAction> editActions() { return kActions; }

const EditAction *findEditAction(std::string_view verb) {
  for (const EditAction &action : kActions)
    if (action.verb == verb)
      return &action;
  return nullptr;
}

// Each group is a view into the caller's rows, which must outlive the result. For the table above,
// up and down share one group, as do undo and redo, so ten rows give eight groups.
std::vector<std::span<const EditAction>> editHelpGroups(std::span<const EditAction> actions) {
  std::vector<std::span<const EditAction>> groups;
  for (std::size_t at = 0; at < actions.size();) {
    // The row at the start is taken without looking at its help, so each pass advances and a first
    // row with empty help still opens a group.
    std::size_t end = at + 1;
    while (end < actions.size() && actions[end].help.empty())
      ++end;
    groups.push_back(actions.subspan(at, end - at));
    at = end;
  }
  return groups;
}

} // namespace tirvol
