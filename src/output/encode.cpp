#include "output/encode.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "menus/records.h"
#include "output/blocks.h"
#include "output/freespace.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

// Within one save the same problem is shown once, however many keys or texts run into it.
class OnceHost : public Host {
public:
  explicit OnceHost(Host &inner) : inner_(inner) {}
  std::string fileDialog(const std::string &filter, const std::string &defaultExt,
                         bool openMode) override {
    return inner_.fileDialog(filter, defaultExt, openMode);
  }
  void message(const std::string &text, const std::string &caption, Icon icon) override {
    if (shown_.insert(text).second)
      inner_.message(text, caption, icon);
  }
  bool ask(const std::string &text, const std::string &caption) override {
    return inner_.ask(text, caption);
  }
  void redraw() override { inner_.redraw(); }
  void yieldEvents() override { inner_.yieldEvents(); }

private:
  Host &inner_;
  std::set<std::string> shown_;
};

std::string quoted(std::string_view w1251Text) { return "«" + cp1251ToUtf8(w1251Text) + "»"; }
std::string hexOffset(std::int64_t v) { return "0x" + hexUpper(static_cast<std::uint32_t>(v)); }

std::vector<std::string> splitFields(const std::string &list) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const auto comma = list.find(',', start);
    fields.push_back(list.substr(start, comma - start));
    if (comma == std::string::npos)
      return fields;
    start = comma + 1;
  }
}

// A resource's patch list: pairs of a hex offset and hex bytes, all joined by commas. Pairs
// that are not hex or would write outside the image are left out and reported.
void applyPatchList(Firmware &fw, Host &host, const std::string &list, const Node &item) {
  const std::string where = "Список правок пункта " + quoted(item.text) + ": ";
  const auto fields = splitFields(list);
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    const std::string &off = fields[i];
    const std::string &data = fields[i + 1];
    if (off.empty() || !isHexText(off) || !isHexText(data)) {
      host.message(where + "пара " + quoted(off + "," + data) +
                       " — не шестнадцатеричные цифры, правка пропущена.",
                   "", Icon::Warning);
      continue;
    }
    const auto digits = off.find_first_not_of('0');
    const std::string_view significant =
        digits == std::string::npos ? std::string_view("0") : std::string_view(off).substr(digits);
    std::optional<std::int64_t> offset;
    if (significant.size() <= 8) {
      const auto b =
          hexToBytes(std::string(8 - significant.size(), '0') + std::string(significant));
      offset = (std::int64_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    }
    const auto bytes = hexToBytes(data);
    if (!offset || !inRange(fw.bin.size(), *offset, static_cast<std::int64_t>(bytes.size()))) {
      host.message(where + "адрес 0x" + cp1251ToUtf8(off) + " вне образа — правка пропущена.", "",
                   Icon::Warning);
      continue;
    }
    putBytes(fw.bin, *offset, bytes);
  }
  if (fields.size() % 2 == 1 && !fields.back().empty())
    host.message(where + "поле " + quoted(fields.back()) + " без байтов — пропущено.", "",
                 Icon::Warning);
}

// The key's slot, when its tag names one that lies inside the image.
std::optional<std::int64_t> keySlot(const Firmware &fw, Host &host, const Node &key) {
  const std::int32_t *slot = tagNumber(key.tag);
  if (slot == nullptr) {
    host.message("Слот кнопки " + quoted(key.text) + " не задан — кнопка пропущена.", "",
                 Icon::Warning);
    return std::nullopt;
  }
  if (!inRange(fw.bin.size(), *slot, 4)) {
    host.message("Слот кнопки " + quoted(key.text) + " " + hexOffset(*slot) +
                     " вне образа — кнопка пропущена.",
                 "", Icon::Warning);
    return std::nullopt;
  }
  return *slot;
}

std::int32_t itemTarget(std::string_view itemKey) {
  // The 8-digit hex form keeps the low 32 bits of the address.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(keyAddress(itemKey)));
}

struct ItemCopy {
  std::string key;
  std::string text;
};

} // namespace

Bytes addMenu(Firmware &fw, Model &model, Host &host, const Node &n, std::int32_t &textindex) {
  // A key whose menu in the image holds no item is left as it is.
  if (n.children.empty())
    return {};
  const auto slot = keySlot(fw, host, n);
  if (!slot)
    return {};

  const Node &first = *n.children.front();
  if (n.children.size() == 1 || textindex > model.freeTextEnd) {
    // The key opens its (first) item directly; only a text tag is a patch list.
    if (const std::string *list = tagText(first.tag); list && !list->empty())
      applyPatchList(fw, host, *list, first);
    putBytes(fw.bin, *slot, longToBytes(itemTarget(first.key)));
    return {};
  }

  std::optional<std::string> title;
  if (const auto i = n.text.find('>'); i != std::string::npos)
    title = i + 2 < n.text.size() ? n.text.substr(i + 2) : std::string();

  // The items written: up to the one whose number reaches freeTextEnd, which still counts.
  std::vector<ItemCopy> items;
  const std::int64_t firstNumber = std::int64_t{textindex} + (title ? 1 : 0);
  for (const Node *c : n.children) {
    items.push_back({c->key, c->text});
    if (firstNumber + static_cast<std::int64_t>(items.size()) - 1 >= model.freeTextEnd)
      break;
  }

  // Every text slot is checked before anything is written, so that a key is either encoded
  // whole or left as it is in the image.
  const std::int64_t lastNumber = firstNumber + static_cast<std::int64_t>(items.size()) - 1;
  for (std::int64_t t = textindex; t <= lastNumber; ++t) {
    if (!textSlot(fw, fw.langIndex, t)) {
      host.message("Слот текста № " + std::to_string(t) + " вне образа — кнопка " + quoted(n.text) +
                       " пропущена.",
                   "", Icon::Warning);
      return {};
    }
  }

  std::optional<std::uint16_t> titleNumber;
  if (title) {
    SaveTextToBin(fw, model, host, fw.langIndex, textindex, *title, true);
    titleNumber = static_cast<std::uint16_t>(textindex);
    ++textindex;
  }
  std::vector<EncodeItem> records;
  const std::size_t last = n.children.size() - 1;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const std::uint8_t type = k == 0 ? 0x51 : (k == last ? 0x53 : 0x52);
    records.push_back({itemTarget(items[k].key), type});
    SaveTextToBin(fw, model, host, fw.langIndex,
                  static_cast<std::int32_t>(textindex + static_cast<std::int64_t>(k)),
                  items[k].text, true);
  }
  Bytes content =
      encodeMenu(model.marks, titleNumber, static_cast<std::uint16_t>(textindex), records);
  textindex = static_cast<std::int32_t>(textindex + static_cast<std::int64_t>(items.size()));
  return content;
}

void SetUpdate(Firmware &fw, Model &model, Host &outerHost) {
  OnceHost host(outerHost);
  std::int64_t start = findFreeSpace(fw, &host);
  model.dataEnd = static_cast<std::int32_t>(start);
  if (model.insideChecked) {
    if (model.insideStart < 0 || model.insideStart > static_cast<std::int64_t>(fw.bin.size())) {
      host.message("Область для меню внутри образа " + hexOffset(model.insideStart) + "-" +
                       hexOffset(model.insideEnd) +
                       " лежит вне образа — меню размещены после данных.",
                   "", Icon::Warning);
      model.insideChecked = false;
    } else {
      start = model.insideStart;
    }
  }
  model.blockPos = static_cast<std::int32_t>(start);

  if (model.freeTextStart == 0)
    model.freeTextStart = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{fw.textCount} + 1, INT32_MAX));
  if (model.freeTextEnd < model.freeTextStart)
    model.freeTextEnd = static_cast<std::int32_t>(
        std::min<std::int64_t>(2 * std::int64_t{model.freeTextStart}, INT32_MAX));
  std::int32_t textindex = model.freeTextStart;

  // Keys are looked up by key, so nothing is held on to across the messages shown.
  std::vector<std::string> keys;
  for (const Node *root : model.lmenu.roots())
    keys.push_back(root->key);
  for (const std::string &key : keys) {
    const Node *n = model.lmenu.find(key);
    if (n == nullptr)
      continue;
    const Bytes content = addMenu(fw, model, host, *n, textindex);
    if (content.empty())
      continue;
    const auto slot = keySlot(fw, host, *n);
    if (!slot)
      continue;
    const auto size = kBlockHeaderSize + static_cast<std::int64_t>(content.size());
    placeBlock(fw, model, size, BlockKind::Menu);
    const std::int64_t at = model.blockPos;
    writeBlockHeader(fw, at, static_cast<std::int32_t>(content.size()), *slot,
                     readBE32(fw.bin, *slot).value_or(0));
    putBytes(fw.bin, *slot, longToBytes(static_cast<std::int32_t>(at + kBlockHeaderSize)));
    putBytes(fw.bin, at + kBlockHeaderSize, content);
    model.blockPos = static_cast<std::int32_t>(at + size);

    // The string resources' count grows to cover the new numbers; it is written again after
    // every menu, with the then current number.
    if (fw.textCount < textindex) {
      const std::int64_t countPos = std::int64_t{fw.textTablePos} - 4;
      if (fw.textTablePos == -1 || !inRange(fw.bin.size(), countPos, 4))
        host.message("Счётчик текстов не записан: таблица строк не найдена в образе.", "",
                     Icon::Warning);
      else
        putBytes(fw.bin, countPos,
                 longToBytes(static_cast<std::int32_t>(std::int64_t{textindex} + 1)));
    }
  }
}

} // namespace tirvol
