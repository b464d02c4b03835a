#include "output/encode.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "menus/kinds.h"
#include "menus/records.h"
#include "output/blocks.h"
#include "output/freespace.h"
#include "output/placement.h"
#include "output/texttables.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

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
void applyPatchList(Encoding &e, const std::string &list, const Node &item) {
  const std::string where = "Список правок пункта " + quoted(item.text) + ": ";
  const auto fields = splitFields(list);
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    const std::string &off = fields[i];
    const std::string &data = fields[i + 1];
    if (off.empty() || !isHexText(off) || !isHexText(data)) {
      e.warn(where + "пара " + quoted(off + "," + data) +
             " — не шестнадцатеричные цифры, правка пропущена.");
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
    if (!offset || !inRange(e.fw.bin.size(), *offset, static_cast<std::int64_t>(bytes.size()))) {
      e.warn(where + "адрес 0x" + cp1251ToUtf8(off) + " вне образа — правка пропущена.");
      continue;
    }
    e.write(*offset, bytes);
  }
  if (fields.size() % 2 == 1 && !fields.back().empty())
    e.warn(where + "поле " + quoted(fields.back()) + " без байтов — пропущено.");
}

// The key's slot, when its tag names one that lies inside the image.
std::optional<std::int64_t> keySlot(Encoding &e, const Node &key) {
  const std::int32_t *slot = tagNumber(key.tag);
  if (slot == nullptr) {
    e.warn("Слот кнопки " + quoted(key.text) + " не задан — кнопка пропущена.");
    return std::nullopt;
  }
  if (!inRange(e.fw.bin.size(), *slot, 4)) {
    e.warn("Слот кнопки " + quoted(key.text) + " " + hexOffset(*slot) +
           " вне образа — кнопка пропущена.");
    return std::nullopt;
  }
  return *slot;
}

std::int32_t itemTarget(std::string_view itemKey) {
  // The 8-digit hex form keeps the low 32 bits of the address.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(keyAddress(itemKey)));
}

// Moves textindex to the first of `need` numbers in a row (or as many as lie up to
// freeTextEnd) whose pointers lead to no text, noting each number passed over: a map may name
// numbers as free that the firmware's own texts use.
void skipUsedTextNumbers(Encoding &e, std::int32_t &textindex, std::int64_t need) {
  std::int64_t first = textindex;
  for (std::int64_t k = first; k < first + need && k <= e.model.freeTextEnd; ++k) {
    if (textNumberState(e, e.fw.langIndex, k) != TextNumber::InUse)
      continue;
    auto &used = e.usedTexts;
    if (!used.empty() && used.back().second == k - 1)
      used.back().second = k;
    else
      used.emplace_back(k, k);
    first = k + 1;
  }
  textindex = static_cast<std::int32_t>(std::min<std::int64_t>(first, INT32_MAX));
}

// The note on the numbers passed over: "1–300, 305".
std::string usedTextsNote(const std::vector<std::pair<std::int64_t, std::int64_t>> &runs) {
  std::string list;
  constexpr std::size_t kShown = 8;
  for (std::size_t i = 0; i < runs.size() && i < kShown; ++i) {
    list += (i ? ", " : "") + std::to_string(runs[i].first);
    if (runs[i].second != runs[i].first)
      list += "–" + std::to_string(runs[i].second);
  }
  if (runs.size() > kShown)
    list += " и ещё " + std::to_string(runs.size() - kShown);
  return "Номера текстов " + list +
         " из свободных по карте заняты текстами прошивки — они пропущены.";
}

std::string pastTableRefusal(std::int64_t t) {
  return "Свободные номера текстов исчерпаны: текст № " + std::to_string(t) +
         " лёг бы за таблицей текстов языка, в тексты следующего. Ничего не сохранено. "
         "Каждое сохранение поверх уже сохранённого образа занимает новые номера — "
         "сохраните правки, открыв исходный образ.";
}

struct ItemCopy {
  std::string key;
  std::string text;
};

} // namespace

Encoding::Encoding(Firmware &firmware, Model &menus) : fw(firmware), model(menus) {
  report.sizeBefore = fw.bin.size();
  report.mblkPosBefore = fw.mblkPos;
  report.freeMemBefore = fw.freeMem;
}

void Encoding::write(std::int64_t at, ByteView bytes) {
  if (!inRange(fw.bin.size(), at, static_cast<std::int64_t>(bytes.size())))
    return; // callers place every write inside the image first
  const auto from = fw.bin.begin() + at;
  report.journal.push_back({at, Bytes(from, from + static_cast<std::ptrdiff_t>(bytes.size()))});
  putBytes(fw.bin, at, bytes);
}

void Encoding::warn(std::string text) {
  // The same problem is told once, however many keys or texts run into it.
  if (std::find(report.warnings.begin(), report.warnings.end(), text) == report.warnings.end())
    report.warnings.push_back(std::move(text));
}

void Encoding::refuse(std::string text) {
  // The first reason stands: what followed from it would only confuse.
  if (report.ok()) {
    report.status = Status::Refused;
    report.text = std::move(text);
  }
}

Bytes addMenu(Encoding &e, const Node &n, std::int32_t &textindex) {
  const Firmware &fw = e.fw;
  // A key whose menu in the image holds no item is left as it is.
  if (n.children.empty() || e.refused())
    return {};
  const auto slot = keySlot(e, n);
  if (!slot)
    return {};

  std::optional<std::string> title;
  if (KeyText parts = splitKeyText(n.text); parts.marked)
    title = std::move(parts.title);
  if (n.children.size() > 1)
    skipUsedTextNumbers(e, textindex,
                        static_cast<std::int64_t>(n.children.size()) + (title ? 1 : 0));

  const Node &first = *n.children.front();
  const auto pointStraightAtFirst = [&] {
    // The key opens its (first) item directly; only a text tag is a patch list.
    if (const std::string *list = tagText(first.tag); list && !list->empty())
      applyPatchList(e, *list, first);
    e.write(*slot, longToBytes(itemTarget(first.key)));
    return Bytes{};
  };
  const auto outOfNumbers = [&] {
    e.warn("Свободные номера текстов по карте кончились: кнопка " + quoted(n.text) +
           " откроет сразу свой первый пункт, её меню не сохранится.");
    return pointStraightAtFirst();
  };
  if (n.children.size() == 1)
    return pointStraightAtFirst();
  if (textindex > e.model.freeTextEnd)
    return outOfNumbers();

  // The items written: up to the one whose number reaches freeTextEnd, which still counts.
  std::vector<ItemCopy> items;
  const std::int64_t firstNumber = std::int64_t{textindex} + (title ? 1 : 0);
  for (const Node *c : n.children) {
    items.push_back({c->key, c->text});
    if (firstNumber + static_cast<std::int64_t>(items.size()) - 1 >= e.model.freeTextEnd)
      break;
  }

  // Every text slot is checked before anything is written, so that a key is either encoded
  // whole or left as it is in the image.
  const std::int64_t lastNumber = firstNumber + static_cast<std::int64_t>(items.size()) - 1;
  for (std::int64_t t = textindex; t <= lastNumber; ++t) {
    const TextNumber state = textNumberState(e, fw.langIndex, t);
    if (state == TextNumber::OutsideImage) {
      e.warn("Слот текста № " + std::to_string(t) + " вне образа — кнопка " + quoted(n.text) +
             " пропущена.");
      return {};
    }
    // A number past the language's own table would repoint a text of the next language; a
    // menu record holds 16 bits of it. A plan notes where the table would have to reach.
    if (state == TextNumber::PastTable && e.planning && t <= 0xFFFF) {
      if (e.firstPastTable < 0)
        e.firstPastTable = t;
      e.lastPastTable = std::max(e.lastPastTable, t);
      continue;
    }
    if (state == TextNumber::PastTable || t > 0xFFFF) {
      e.refuse(pastTableRefusal(t));
      return {};
    }
    // The numbers in the map's range were passed over when in use; the one past it that a
    // title pushes the first item onto is never taken from a firmware text either.
    if (state == TextNumber::InUse)
      return outOfNumbers();
  }

  if (items.size() < n.children.size())
    e.warn("Свободные номера текстов по карте кончились: в меню кнопки " + quoted(n.text) +
           " сохранятся только первые пункты (" + std::to_string(items.size()) + " из " +
           std::to_string(n.children.size()) + ").");

  std::optional<std::uint16_t> titleNumber;
  if (title) {
    SaveTextToBin(e, fw.langIndex, textindex, *title, true);
    titleNumber = static_cast<std::uint16_t>(textindex);
    ++textindex;
  }
  std::vector<EncodeItem> records;
  const std::size_t last = n.children.size() - 1;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const std::uint8_t type = k == 0 ? 0x51 : (k == last ? 0x53 : 0x52);
    records.push_back({itemTarget(items[k].key), type});
    SaveTextToBin(e, fw.langIndex,
                  static_cast<std::int32_t>(textindex + static_cast<std::int64_t>(k)),
                  items[k].text, true);
  }
  Bytes content =
      encodeMenu(e.model.marks, titleNumber, static_cast<std::uint16_t>(textindex), records);
  textindex = static_cast<std::int32_t>(textindex + static_cast<std::int64_t>(items.size()));
  return content;
}

namespace {

// Writes a copy of the chosen language's whole text pointer table with room for `entries`
// pointers as one added block at the next free place, and points the language's entry in the
// language pointer table at it. The old table stays as it is.
void moveTextTable(Encoding &e, const TableMove &plan) {
  Firmware &fw = e.fw;
  const std::int32_t lang = fw.langIndex;
  const auto q = languagePointerTable(fw);
  const auto end = languageTableEnd(e, lang);
  if (!q || lang < 0 || static_cast<std::size_t>(lang) + 1 >= fw.langPtr.size() || !end) {
    e.refuse("Таблицу текстов языка не перенести: таблица языков не найдена в образе. Ничего "
             "не сохранено.");
    return;
  }
  const std::int64_t from = fw.langPtr[static_cast<std::size_t>(lang)];
  const std::int64_t own = std::max<std::int64_t>((*end - from) / 4, 0);
  // Whole 16-byte groups of pointers: the spare ones hold 0, which names no text.
  TableMove move = plan;
  move.entries = (std::max(plan.entries, own) + 3) / 4 * 4;
  const std::int64_t count = move.entries;
  const std::int64_t entry = *q + 4 * std::int64_t{lang};
  placeBlock(e, kBlockHeaderSize + 4 * count, BlockKind::Text);
  if (e.refused()) {
    e.report.tableMove = move;
    return;
  }
  const std::int64_t at = e.blockPos;
  Bytes copy(static_cast<std::size_t>(4 * count), 0);
  const auto own32 = static_cast<std::size_t>(std::min<std::int64_t>(
      4 * own, std::max<std::int64_t>(static_cast<std::int64_t>(fw.bin.size()) - from, 0)));
  std::copy_n(fw.bin.begin() + from, own32, copy.begin());
  writeBlockHeader(e, at, 4 * count, entry, static_cast<std::int32_t>(from));
  e.write(at + kBlockHeaderSize, copy);
  e.write(entry, longToBytes(static_cast<std::int32_t>(at + kBlockHeaderSize)));
  e.blockPos = at + kBlockHeaderSize + 4 * count;
  // The texts of this save go into the copy from here on.
  e.report.langPtrBefore = fw.langPtr[static_cast<std::size_t>(lang)];
  fw.langPtr[static_cast<std::size_t>(lang)] = static_cast<std::int32_t>(at + kBlockHeaderSize);
  e.tableEnd.reset();
  move.to = at + kBlockHeaderSize;
  e.report.tableMove = move;
  e.report.tableMoved = true;
}

struct Pass {
  bool planning = false;         // note numbers past the table, write none of them
  std::optional<TableMove> move; // move the table first, as the plan found it must
};

EncodeReport encodeTree(Firmware &fw, Model &model, const YieldFn &yield, const Pass &pass);

} // namespace

EncodeReport SetUpdate(Firmware &fw, Model &model, const YieldFn &yield, bool moveTextTable) {
  const bool inside = model.insideChecked;
  EncodeReport plan = encodeTree(fw, model, yield, {true, std::nullopt});
  if (!plan.tableMove || !plan.ok())
    return plan; // every number fits the table (or the save is refused for another reason)

  // The numbers needed reach past the table: the save is encoded again with the table moved,
  // which says where the copy goes.
  const TableMove needed = *plan.tableMove;
  restoreImage(fw, plan);
  model.insideChecked = inside;
  EncodeReport moved = encodeTree(fw, model, yield, {false, needed});
  if (moveTextTable)
    return moved;
  restoreImage(fw, moved);
  model.insideChecked = inside;
  EncodeReport refused = std::move(plan);
  refused.journal.clear();
  refused.blocksWritten = 0;
  refused.status = Status::Refused;
  refused.text = pastTableRefusal(needed.first);
  refused.tableMove = needed;
  if (moved.tableMove && moved.ok())
    refused.tableMove->to = moved.tableMove->to;
  refused.tableMove->entries = moved.tableMove ? moved.tableMove->entries : needed.entries;
  return refused;
}

namespace {

EncodeReport encodeTree(Firmware &fw, Model &model, const YieldFn &yield, const Pass &pass) {
  Encoding e(fw, model);
  e.planning = pass.planning;
  std::int64_t lyingBlock = -1;
  std::int64_t start = findFreeSpace(fw, yield, &lyingBlock);
  e.dataEnd = start;
  findEarlierBlocks(e);
  if (lyingBlock >= 0) {
    // The next blocks would go behind the length it claims, and the image grow with zeros.
    e.refuse("Блок прошлого сохранения в образе " + fw.binPath + " по смещению " +
             hexOffset(lyingBlock) + " указывает длину " +
             std::to_string(blockLengthAt(fw.bin, static_cast<std::size_t>(lyingBlock))) +
             " байт, за конец образа (" + std::to_string(fw.bin.size()) +
             " байт): его заголовок повреждён. Ничего не сохранено, образ не изменён; "
             "сохраните правки, открыв исходный образ.");
    return std::move(e.report);
  }
  if (model.insideChecked) {
    if (model.insideStart < 0 || model.insideStart > static_cast<std::int64_t>(fw.bin.size())) {
      e.warn("Область для меню внутри образа " + hexOffset(model.insideStart) + "-" +
             hexOffset(model.insideEnd) + " лежит вне образа — меню размещены после данных.");
      model.insideChecked = false;
    } else {
      start = model.insideStart;
    }
  }
  e.blockPos = start;

  if (model.freeTextStart == 0)
    model.freeTextStart = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t{fw.textCount} + 1, INT32_MAX));
  if (model.freeTextEnd < model.freeTextStart)
    model.freeTextEnd = static_cast<std::int32_t>(
        std::min<std::int64_t>(2 * std::int64_t{model.freeTextStart}, INT32_MAX));
  std::int32_t textindex = model.freeTextStart;
  if (pass.move) {
    moveTextTable(e, *pass.move);
    if (e.refused())
      return std::move(e.report);
  }

  for (const Node *n : model.lmenu.roots()) {
    const Bytes content = addMenu(e, *n, textindex);
    if (e.refused())
      break;
    if (content.empty())
      continue;
    const auto slot = keySlot(e, *n);
    if (!slot)
      continue;
    const auto size = kBlockHeaderSize + static_cast<std::int64_t>(content.size());
    placeBlock(e, size, BlockKind::Menu);
    if (e.refused())
      break;
    const std::int64_t at = e.blockPos;
    writeBlockHeader(e, at, static_cast<std::int64_t>(content.size()), *slot,
                     readBE32(fw.bin, *slot).value_or(0));
    e.write(*slot, longToBytes(static_cast<std::int32_t>(at + kBlockHeaderSize)));
    e.write(at + kBlockHeaderSize, content);
    e.blockPos = at + size;

    // The string resources' count grows to cover the new numbers; it is written again after
    // every menu, with the then current number.
    if (fw.textCount < textindex) {
      const std::int64_t countPos = std::int64_t{fw.textTablePos} - 4;
      if (fw.textTablePos == -1 || !inRange(fw.bin.size(), countPos, 4))
        e.warn("Счётчик текстов не записан: таблица строк не найдена в образе.");
      else
        e.write(countPos, longToBytes(static_cast<std::int32_t>(std::int64_t{textindex} + 1)));
    }
  }
  // The texts given new words, a block each on their own numbers, behind the menus: the
  // menus' blocks lie where they would without them.
  for (const auto &[number, opened] : model.changedTexts) {
    if (e.refused())
      break;
    if (number >= 0 && static_cast<std::size_t>(number) < fw.texts.size())
      SaveTextToBin(e, fw.langIndex, number, fw.texts[static_cast<std::size_t>(number)], true);
  }
  if (!e.usedTexts.empty())
    e.warn(usedTextsNote(e.usedTexts));
  if (e.planning && e.firstPastTable >= 0) {
    const auto lang = static_cast<std::size_t>(fw.langIndex);
    // The copy also holds the pointer the raised text count reaches: the last number + 1.
    e.report.tableMove = TableMove{fw.langIndex,
                                   fw.langPtr[lang],
                                   -1,
                                   e.lastPastTable + 2,
                                   e.lastPastTable - e.firstPastTable + 1,
                                   e.firstPastTable};
  }
  return std::move(e.report);
}

} // namespace

std::string moveTableQuestion(const Firmware &fw, const TableMove &move) {
  return "Номерам текстов, нужным сохранению (с № " + std::to_string(move.first) + ", всего " +
         std::to_string(move.needed) + "), нет места в таблице текстов языка " +
         quotedLanguageName(fw, static_cast<std::size_t>(move.lang)) + " по адресу " +
         hexOffset(move.from) + ". Перенести таблицу в свободное место, на " + hexOffset(move.to) +
         " (указателей в копии: " + std::to_string(move.entries) +
         ")? Старая таблица, таблицы других языков и тексты останутся как есть.";
}

void restoreImage(Firmware &fw, const EncodeReport &report) {
  // Backwards, so that a range written twice ends up with what it held before the first.
  for (auto it = report.journal.rbegin(); it != report.journal.rend(); ++it)
    putBytes(fw.bin, it->offset, it->before);
  fw.bin.resize(report.sizeBefore);
  if (report.langPtrBefore && report.tableMove)
    fw.langPtr[static_cast<std::size_t>(report.tableMove->lang)] = *report.langPtrBefore;
  fw.mblkPos = report.mblkPosBefore;
  fw.freeMem = report.freeMemBefore;
}

} // namespace tirvol
