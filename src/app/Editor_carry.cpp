// Edits the save cannot carry, and names the rename and title editors refuse or warn about.
//
// A key with a single item is pointed straight at it (the phone opens the item at once), so
// neither a title on that key nor a new name of its item is written anywhere. Letters outside
// what the phone's codec reads back, and control characters, change or cut a text. Such edits
// keep the bytes the save gives them; the editor says so while they are in the tree and when
// saving.
#include <algorithm>

#include "app/Editor.h"
#include "menus/kinds.h"
#include "text/codec.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

std::string titleOf(const std::string &keyText) { return splitKeyText(keyText).title; }
std::string nameOf(const std::string &keyText) { return splitKeyText(keyText).name; }

constexpr const char *kSingleItem =
    ": у кнопки один пункт, она открывает его сразу; второй пункт даст ей меню.";

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The letters of a Windows-1251 text that the phone does not read back as written.
std::string unreadableLetters(std::string_view w1251Text) {
  std::string out;
  for (const char c : w1251Text) {
    const std::string one(1, c);
    if (fromUtf8(toUtf8(one)) != one && out.find(c) == std::string::npos)
      out += c;
  }
  return out;
}

// The UTF-8 characters of text that Windows-1251 has no letter for; bytes that are no UTF-8
// (an edit script may hold them) are named as U+FFFD, so that the warning stays UTF-8.
std::string lettersWithoutCp1251(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    bool valid = lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4 && i + len <= utf8.size());
    for (std::size_t k = 1; valid && k < len; ++k)
      valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    if (!valid)
      len = 1;
    const std::string_view letter = valid ? utf8.substr(i, len) : "\uFFFD";
    if (letter != "?" && utf8ToCp1251(letter) == "?" && out.find(letter) == std::string::npos)
      out += letter;
    i += len;
  }
  return out;
}

} // namespace

void Editor::rememberOpenedTexts() { openedTexts_.remember(model.lmenu); }

std::optional<std::string> Editor::uncarriedEdit(const Node &node) const {
  const bool isKey = node.parent == nullptr;
  const Node &key = isKey ? node : *node.parent;
  if (key.children.size() != 1)
    return std::nullopt;
  const std::optional<std::string_view> opened = openedTexts_.find(node.key);
  if (isKey) {
    const std::string title = titleOf(node.text);
    const std::string before = opened ? titleOf(std::string(*opened)) : std::string();
    if (title == before)
      return std::nullopt;
    return "Заголовок " + quoted(title) + " кнопки " + quoted(nameOf(key.text)) + " не сохранится" +
           kSingleItem;
  }
  std::string before;
  if (opened) {
    before = std::string(*opened);
  } else {
    // An item added from the resources carries the resource's name.
    const Node *resource = nullptr;
    for (const char prefix : {'m', 'p', 'f'})
      if (resource == nullptr && node.key.size() > 1)
        resource = model.tMenu.find(prefix + node.key.substr(1));
    if (resource == nullptr)
      return std::nullopt;
    before = resource->text;
  }
  if (node.text == before)
    return std::nullopt;
  return "Название " + quoted(node.text) + " пункта кнопки " + quoted(nameOf(key.text)) +
         " не сохранится" + kSingleItem;
}

std::vector<std::string> Editor::droppedEdits() const {
  std::vector<std::string> out;
  for (const Node *k : model.lmenu.roots()) {
    if (auto why = uncarriedEdit(*k))
      out.push_back(std::move(*why));
    for (const Node *c : k->children)
      if (auto why = uncarriedEdit(*c))
        out.push_back(std::move(*why));
    if (k->children.size() < 2)
      continue;
    // Texts the save writes but the phone reads back otherwise, or cuts.
    std::vector<std::string> texts;
    if (const KeyText parts = splitKeyText(k->text); parts.marked)
      texts.push_back(parts.title);
    for (const Node *c : k->children)
      texts.push_back(c->text);
    for (const std::string &text : texts) {
      if (const std::string bad = unreadableLetters(text); !bad.empty())
        out.push_back("Текст " + quoted(text) + " кнопки " + quoted(nameOf(k->text)) +
                      " телефон прочтёт иначе: букв " + quoted(bad) + " он не читает.");
      else if (std::any_of(text.begin(), text.end(),
                           [](char c) { return isControl(static_cast<unsigned char>(c)); }))
        out.push_back("Текст " + quoted(text) + " кнопки " + quoted(nameOf(k->text)) +
                      " содержит управляющие символы: телефон его обрежет.");
    }
  }
  return out;
}

namespace {

// What is said of a typed name or text: `unchanged` when it is refused, `empty` when empty.
Outcome checkTyped(std::string_view utf8, std::string_view unchanged, std::string_view empty) {
  for (const char c : utf8)
    if (isControl(static_cast<unsigned char>(c)))
      return Outcome::refused(std::string(unchanged) + ": управляющие символы (код " +
                              std::to_string(static_cast<unsigned char>(c)) +
                              ") в нём недопустимы.");
  Outcome check;
  if (utf8.empty()) {
    check.warnings.push_back(std::string(empty) + ": телефон покажет пустую строку.");
    return check;
  }
  if (const std::string lost = lettersWithoutCp1251(utf8); !lost.empty())
    check.warnings.push_back("Буквы «" + lost + "» телефон не покажет: они станут «?».");
  if (const std::string bad = unreadableLetters(utf8ToCp1251(utf8)); !bad.empty())
    check.warnings.push_back("Буквы " + quoted(bad) + " телефон прочтёт иначе, чем написано.");
  return check;
}

} // namespace

Outcome checkName(std::string_view utf8) {
  return checkTyped(utf8, "Название не изменено", "Пустое название");
}

Outcome checkText(std::string_view utf8) {
  return checkTyped(utf8, "Текст не изменён", "Пустой текст");
}

} // namespace tirvol
