// Two images compared key by key and text by text; the bytes left over are explained the way
// a patch is (blocks, key slots, the text count) and summed up.

#include "analysis/imagediff.h"

#include <algorithm>
#include <sstream>
#include <unordered_map>

#include "core/bytes.h"
#include "menus/kinds.h"
#include "menus/records.h"
#include "output/blocks.h"
#include "output/explain.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

struct MenuItem {
  std::uint32_t target = 0;
  std::string text;
};

// What a key shows: a menu's title and items, or the one command it opens (no title).
struct KeyMenu {
  std::string title;
  std::vector<MenuItem> items;
};

// A save ends every text it writes with a space the phone does not show; it is no rename.
std::string_view shown(std::string_view text) {
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  return text;
}

std::string textOf(const Firmware &fw, std::int64_t number) {
  if (number < 0 || static_cast<std::size_t>(number) >= fw.texts.size())
    return {};
  return fw.texts[static_cast<std::size_t>(number)];
}

std::string resourceName(const Model &model, std::uint32_t target) {
  for (const char *prefix : {"m", "p"})
    if (const Node *n = model.tMenu.find(prefix + std::to_string(target)))
      return n->text;
  return "0x" + hexUpper(target);
}

KeyMenu keyMenu(const Firmware &fw, const Model &model, std::uint32_t opens) {
  KeyMenu menu;
  if (byteAt(fw.bin, opens) != model.marks.initMark) {
    menu.items.push_back({opens, resourceName(model, opens)});
    return menu;
  }
  std::int32_t running = 0;
  const DecodedMenu decoded = decodeMenu(fw.bin, opens, model.marks, running);
  if (decoded.title)
    menu.title = textOf(fw, *decoded.title);
  for (const auto &item : decoded.items)
    menu.items.push_back({item.target, textOf(fw, item.textNumber)});
  return menu;
}

// The items of b that keep their place relative to each other: the longest run of common
// items in the same order (menus are short; the quadratic search stays small).
std::vector<bool> keptInOrder(const std::vector<int> &positionsInB) {
  const std::size_t n = positionsInB.size();
  std::vector<int> length(n, 1), previous(n, -1);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (positionsInB[j] < positionsInB[i] && length[j] + 1 > length[i]) {
        length[i] = length[j] + 1;
        previous[i] = static_cast<int>(j);
      }
  std::vector<bool> kept(n, false);
  if (n == 0)
    return kept;
  int at = static_cast<int>(std::max_element(length.begin(), length.end()) - length.begin());
  for (; at >= 0; at = previous[static_cast<std::size_t>(at)])
    kept[static_cast<std::size_t>(at)] = true;
  return kept;
}

std::vector<ItemChange> compareItems(const KeyMenu &a, const KeyMenu &b) {
  std::unordered_map<std::uint32_t, int> inB;
  for (std::size_t i = 0; i < b.items.size(); ++i)
    inB.emplace(b.items[i].target, static_cast<int>(i));
  std::unordered_map<std::uint32_t, int> inA;
  for (std::size_t i = 0; i < a.items.size(); ++i)
    inA.emplace(a.items[i].target, static_cast<int>(i));

  std::vector<ItemChange> changes;
  std::vector<int> common, commonInB;
  std::vector<ItemChange> removed, added;
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const auto found = inB.find(a.items[i].target);
    if (found == inB.end()) {
      removed.push_back({ItemChangeKind::Removed,
                         a.items[i].text,
                         {},
                         a.items[i].target,
                         0,
                         static_cast<int>(i) + 1,
                         0});
      continue;
    }
    common.push_back(static_cast<int>(i));
    commonInB.push_back(found->second);
  }
  for (std::size_t i = 0; i < b.items.size(); ++i)
    if (!inA.contains(b.items[i].target))
      added.push_back({ItemChangeKind::Added,
                       b.items[i].text,
                       {},
                       b.items[i].target,
                       0,
                       0,
                       static_cast<int>(i) + 1});

  const std::vector<bool> kept = keptInOrder(commonInB);
  for (std::size_t k = 0; k < common.size(); ++k) {
    const MenuItem &before = a.items[static_cast<std::size_t>(common[k])];
    const MenuItem &after = b.items[static_cast<std::size_t>(commonInB[k])];
    const int from = common[k] + 1, to = commonInB[k] + 1;
    if (shown(before.text) != shown(after.text))
      changes.push_back(
          {ItemChangeKind::Renamed, after.text, before.text, after.target, 0, from, to});
    if (!kept[k])
      changes.push_back({ItemChangeKind::Moved, after.text, {}, after.target, 0, from, to});
  }
  // An item removed and one added under the same name: the item now leads elsewhere.
  for (auto r = removed.begin(); r != removed.end();) {
    const auto a2 = std::find_if(added.begin(), added.end(), [&](const ItemChange &c) {
      return shown(c.text) == shown(r->text);
    });
    if (a2 == added.end()) {
      ++r;
      continue;
    }
    changes.push_back(
        {ItemChangeKind::Retargeted, a2->text, {}, a2->target, r->target, r->from, a2->to});
    added.erase(a2);
    r = removed.erase(r);
  }
  changes.insert(changes.end(), removed.begin(), removed.end());
  changes.insert(changes.end(), added.begin(), added.end());
  return changes;
}

// The headers of fw's blocks, searched for between the first and the last marker its opening
// found rather than through the whole image.
std::vector<std::uint32_t> blockOffsets(const Firmware &fw) {
  const ByteView bin(fw.bin);
  const MarkerRange range = blockMarkerRange(bin, fw.blockMarkers);
  const ByteView within = bin.first(range.to);
  std::vector<std::uint32_t> out;
  for (auto at = findBlockMarker(within, range.from); at; at = findBlockMarker(within, *at + 1))
    if (BlockHeader::parse(bin, *at))
      out.push_back(static_cast<std::uint32_t>(*at));
  return out;
}

// Offsets of headers in `of` that `other` does not hold with the same 16 bytes.
std::vector<std::uint32_t> blocksOnlyIn(const Firmware &ofFw, ByteView other) {
  const ByteView of(ofFw.bin);
  std::vector<std::uint32_t> out;
  for (const std::uint32_t at : blockOffsets(ofFw))
    if (!inRange(other.size(), at, kBlockHeaderSize) ||
        !std::equal(of.begin() + at, of.begin() + at + kBlockHeaderSize, other.begin() + at))
      out.push_back(at);
  return out;
}

// Free space: a run of one filler byte (erased flash 0xFF, or zero fill) long enough that no
// record or pointer lies in it. Bytes past the end of the image count as filler.
constexpr std::int64_t kMinFreeRun = 64;

bool inFreeSpace(ByteView bin, std::int64_t from, std::int64_t to) {
  const auto n = static_cast<std::int64_t>(bin.size());
  const auto at = [&](std::int64_t i) -> std::optional<std::uint8_t> {
    if (i >= n)
      return std::nullopt; // past the end: any filler
    return bin[static_cast<std::size_t>(i)];
  };
  std::optional<std::uint8_t> filler;
  for (std::int64_t i = from; i < to && i < n; ++i) {
    const std::uint8_t b = bin[static_cast<std::size_t>(i)];
    if ((b != 0xFF && b != 0x00) || (filler && b != *filler))
      return false;
    filler = b;
  }
  std::int64_t start = from, end = to;
  for (; start > 0 && end - start < kMinFreeRun; --start) {
    const auto b = at(start - 1);
    if (!b || (filler && *b != *filler))
      break;
  }
  for (; end - start < kMinFreeRun; ++end) {
    const auto b = at(end);
    if (b && filler && *b != *filler)
      break;
    if (b && !filler && *b != 0xFF && *b != 0x00)
      break;
  }
  return end - start >= kMinFreeRun;
}

void addRange(DiffRanges &r, std::int64_t offset, std::int64_t bytes) {
  if (r.ranges++ == 0)
    r.first = static_cast<std::uint32_t>(offset);
  r.bytes += bytes;
}

} // namespace

ImageDiff diffImages(const Firmware &a, const Model &model, const Firmware &b) {
  ImageDiff d;
  d.lengthA = static_cast<std::int64_t>(a.bin.size());
  d.lengthB = static_cast<std::int64_t>(b.bin.size());

  for (const Node *key : model.lmenu.roots()) {
    const auto *slot = tagNumber(key->tag);
    if (!slot)
      continue;
    const auto opensA = readBE32(a.bin, *slot);
    const auto opensB = readBE32(b.bin, *slot);
    if (!opensA || !opensB)
      continue;
    const KeyMenu menuA = keyMenu(a, model, static_cast<std::uint32_t>(*opensA));
    const KeyMenu menuB = keyMenu(b, model, static_cast<std::uint32_t>(*opensB));
    KeyDiff k{splitKeyText(key->text).name,
              static_cast<std::uint32_t>(*slot),
              static_cast<std::uint32_t>(*opensA),
              static_cast<std::uint32_t>(*opensB),
              {},
              compareItems(menuA, menuB)};
    if (shown(menuA.title) != shown(menuB.title))
      k.title = {menuA.title, menuB.title};
    if (k.title || !k.items.empty())
      d.keys.push_back(std::move(k));
  }

  // A text that was empty in A is a free number B's menus took: counted, not listed (the
  // menus that use it say what it reads).
  for (std::size_t i = 0; i < b.texts.size(); ++i) {
    const std::string &before = i < a.texts.size() ? a.texts[i] : std::string();
    if (shown(before) == shown(b.texts[i]))
      continue;
    if (before.empty())
      ++d.textsTaken;
    else
      d.texts.push_back({static_cast<std::int64_t>(i), before, b.texts[i]});
  }
  if (a.textCount != b.textCount)
    d.textCount = {{a.textCount, b.textCount}};

  d.blocksOnlyA = blocksOnlyIn(a, b.bin);
  d.blocksOnlyB = blocksOnlyIn(b, a.bin);

  // What is left once blocks, key slots and the text count are accounted for, as a patch
  // would be explained; each range lies in free space or counts as another difference.
  const Explanation e = explainPatch(a, model, b.bin);
  for (const auto &t : e.tables)
    d.movedTables.push_back(t.note);
  for (const auto &c : e.other) {
    const auto size = static_cast<std::int64_t>(c.after.size());
    addRange(inFreeSpace(a.bin, c.offset, c.offset + size) ? d.free : d.other, c.offset, size);
  }
  if (d.lengthB < d.lengthA)
    addRange(inFreeSpace(a.bin, d.lengthB, d.lengthA) ? d.free : d.other, d.lengthB,
             d.lengthA - d.lengthB);
  return d;
}

namespace {

std::string hex(std::uint32_t v) { return "0x" + hexUpper(v); }

void itemLine(std::ostringstream &out, const ItemChange &c) {
  out << "  ";
  switch (c.kind) {
  case ItemChangeKind::Added:
    out << "добавлен пункт " << c.to << ": " << quoted(c.text) << " → " << hex(c.target);
    break;
  case ItemChangeKind::Removed:
    out << "удалён пункт " << c.from << ": " << quoted(c.text) << " → " << hex(c.target);
    break;
  case ItemChangeKind::Renamed:
    out << "переименован пункт " << c.to << ": " << quoted(c.oldText) << " → " << quoted(c.text);
    break;
  case ItemChangeKind::Moved:
    out << "перемещён пункт " << quoted(c.text) << ": " << c.from << " → " << c.to;
    break;
  case ItemChangeKind::Retargeted:
    out << "пункт " << c.to << " " << quoted(c.text) << ": цель " << hex(c.oldTarget) << " → "
        << hex(c.target);
    break;
  }
  out << '\n';
}

void rangesLine(std::ostringstream &out, const char *what, const DiffRanges &r) {
  out << what << ": областей " << r.ranges << ", байт " << r.bytes << " (первая " << hex(r.first)
      << ")\n";
}

void blocksLine(std::ostringstream &out, const char *which, const std::vector<std::uint32_t> &b) {
  if (b.empty())
    return;
  out << "Добавленные блоки только в " << which << ": " << b.size() << " (";
  for (std::size_t i = 0; i < b.size() && i < 4; ++i)
    out << (i ? ", " : "") << hex(b[i]);
  out << (b.size() > 4 ? ", …)\n" : ")\n");
}

} // namespace

std::string diffText(const ImageDiff &d) {
  std::ostringstream out;
  for (const auto &k : d.keys) {
    out << "Меню кнопки " << cp1251ToUtf8(k.key) << " (слот " << hex(k.slot) << ")";
    if (k.opensA != k.opensB)
      out << ": " << hex(k.opensA) << " → " << hex(k.opensB);
    out << '\n';
    if (k.title)
      out << "  Заголовок: " << quoted(k.title->first) << " → " << quoted(k.title->second) << '\n';
    for (const auto &c : k.items)
      itemLine(out, c);
  }
  if (!d.texts.empty())
    out << "Тексты с новыми словами:\n";
  for (const auto &t : d.texts)
    out << "  текст № " << t.number << ": " << quoted(std::string(shown(t.before))) << " → "
        << quoted(std::string(shown(t.after))) << '\n';
  if (d.textsTaken)
    out << "Новых текстов (на свободных номерах): " << d.textsTaken << '\n';
  if (d.textCount)
    out << "Число текстов: " << d.textCount->first << " → " << d.textCount->second << '\n';
  for (const auto &note : d.movedTables)
    out << note << '\n';
  blocksLine(out, "A", d.blocksOnlyA);
  blocksLine(out, "B", d.blocksOnlyB);
  if (d.lengthA != d.lengthB)
    out << "Длина: " << d.lengthA << " → " << d.lengthB << " байт\n";
  if (d.other.ranges)
    rangesLine(out, "Прочие байты", d.other);
  if (d.free.ranges)
    rangesLine(out, "Свободное место (на меню не влияет)", d.free);
  out << (d.equalInMenus() ? "Меню образов равны\n" : "Меню образов различаются\n");
  return out.str();
}

} // namespace tirvol
