// The chosen language's own texts given new words: the phone's labels, messages and the
// names its menus show. An edit changes the loaded text (Firmware::texts) and keeps the
// image's words aside in the model; the save writes each changed text as a block of its own
// and points the text's slot at it, leaving the old bytes where they were.
#include <string>

#include "app/Editor.h"
#include "map/entries.h"
#include "map/loader.h"
#include "menus/kinds.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

// The key's text with another title, kept even when it is empty: the key still has one.
std::string withTitle(const std::string &keyText, const std::string &title) {
  return splitKeyText(keyText).name + " > " + title;
}

} // namespace

void Editor::putTextWords(std::int32_t number, const std::string &words) {
  if (number < 0 || number >= textCount())
    return;
  std::string &now = fw.texts[static_cast<std::size_t>(number)];
  if (const auto it = model.changedTexts.find(number); it == model.changedTexts.end())
    model.changedTexts.emplace(number, now);
  else if (it->second == words)
    model.changedTexts.erase(it);
  now = words;
  if (textObserver_)
    textObserver_(number);
}

bool Editor::setTextTyped(std::int32_t number, std::string_view typed) {
  if (textCount() == 0) {
    refuse(Outcome::refused("Тексты не загружены: сначала выберите язык."));
    return false;
  }
  if (number < 0 || number >= textCount()) {
    refuse(Outcome::refused("Текста № " + std::to_string(number) + " в языке нет: номера от 0 до " +
                            std::to_string(textCount() - 1) + "."));
    return false;
  }
  const Outcome check = checkText(typed);
  if (!typedAccepted(check))
    return false;
  const std::string words = utf8ToCp1251(typed);
  const std::string before = textWords(number);
  if (words == before)
    return false;
  // The key tree's menus were read from the image: the items and titles that show this text
  // and were not renamed show the new words, and the save writes them so.
  recordEdit(
      [&] {
        for (Node *key : model.lmenu.roots()) {
          const MenuTexts shown = menuTextsOf(fw, model, *key);
          if (shown.title == number)
            if (const KeyText parts = splitKeyText(key->text);
                parts.marked && parts.title == before)
              model.lmenu.setText(*key, withTitle(key->text, words));
          for (const auto &[target, textNumber] : shown.items) {
            if (textNumber != number)
              continue;
            Node *item = model.lmenu.find(nodeKey('m', std::to_string(target)));
            if (item != nullptr && item->parent == key && item->text == before)
              model.lmenu.setText(*item, words);
          }
        }
      },
      nullptr, {TextChange{number, before, words}});
  return true;
}

std::optional<std::int32_t> Editor::textNumberOf(const Node &node) const {
  const Node *key = node.parent == nullptr ? &node : node.parent;
  if (key->parent != nullptr || model.lmenu.find(key->key) != key)
    return std::nullopt;
  const MenuTexts shown = menuTextsOf(fw, model, *key);
  if (key == &node)
    return shown.title;
  for (const auto &[target, number] : shown.items)
    if (node.key == nodeKey('m', std::to_string(target)))
      return number;
  return std::nullopt;
}

} // namespace tirvol
