#include "output/explain.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "core/bytes.h"
#include "menus/records.h"
#include "output/blocks.h"
#include "output/patch_apply.h"
#include "output/texttables.h"
#include "text/codec.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

// Sorted, disjoint ranges [from, to): what the explanations account for.
class Ranges {
public:
  // With [0, 4) and [8, 12) stored, add(4, 8) touches both and leaves the single range [0, 12).
  void add(std::int64_t from, std::int64_t to) {
    from = std::max<std::int64_t>(from, 0);
    if (to <= from)
      return;
    // The ranges that touch [from, to) are merged into it.
    auto first = std::lower_bound(spans_.begin(), spans_.end(), from,
                                  [](const auto &r, std::int64_t v) { return r.second < v; });
    auto last = first;
    while (last != spans_.end() && last->first <= to) {
      from = std::min(from, last->first);
      to = std::max(to, last->second);
      ++last;
    }
    // erase returns the place where the merged ranges stood, so inserting there keeps the order.
    // When nothing touched, it erases nothing and this is a plain insert.
    spans_.insert(spans_.erase(first, last), {from, to});
  }
  [[nodiscard]] bool contains(std::int64_t i) const {
    // Sorted, disjoint ranges have ascending ends too, so the first range ending after i is the
    // one candidate that can hold it.
    const auto it = std::upper_bound(spans_.begin(), spans_.end(), i,
                                     [](std::int64_t v, const auto &r) { return v < r.second; });
    return it != spans_.end() && it->first <= i;
  }
  // The end of the range holding i, or the start of the next one after i (INT64_MAX: none).
  [[nodiscard]] std::int64_t boundaryAfter(std::int64_t i) const {
    // With only [4, 8) stored, 5 gives 8, 0 gives 4 and 8 gives INT64_MAX.
    const auto it = std::upper_bound(spans_.begin(), spans_.end(), i,
                                     [](std::int64_t v, const auto &r) { return v < r.second; });
    if (it == spans_.end())
      return INT64_MAX;
    return it->first <= i ? it->second : it->first;
  }

private:
  std::vector<std::pair<std::int64_t, std::int64_t>> spans_;
};

struct Reader {
  const Firmware &fw;
  const Model &model;
  ByteView patched;
  const PatchedOver &original;
  Ranges covered; // changed bytes that an explanation accounts for

  [[nodiscard]] std::uint8_t before(std::size_t i) const {
    if (!original.ranges)
      return i < original.whole.size() ? original.whole[i] : 0;
    const auto &ranges = *original.ranges;
    // The ranges must be sorted and disjoint for this search, which finds the first one ending
    // after i.
    const auto it = std::upper_bound(
        ranges.begin(), ranges.end(), i,
        [](std::size_t v, const OriginalRange &r) { return v < r.offset + r.bytes.size(); });
    if (it != ranges.end() && it->offset <= i)
      return it->bytes[i - it->offset];
    return patched[i]; // the patch did not write there
  }
  // The original's 32-bit number at, when it lies inside the original.
  [[nodiscard]] std::optional<std::int32_t> beforeBE32(std::int64_t at) const {
    if (!inRange(original.size, at, 4))
      return std::nullopt;
    std::uint32_t v = 0;
    // Big-endian: the byte at the lowest offset ends up in the top 8 bits.
    for (std::size_t i = 0; i < 4; ++i)
      v = (v << 8) | before(static_cast<std::size_t>(at) + i);
    return static_cast<std::int32_t>(v);
  }
  [[nodiscard]] bool changed(std::size_t i) const { return patched[i] != before(i); }
  // The first changed byte in [from, to), or to. Against the whole original the equal bytes
  // are passed at memcmp speed (the bytes past its end were zeros); the ranges a patch wrote
  // are short and read byte by byte.
  [[nodiscard]] std::size_t nextChanged(std::size_t from, std::size_t to) const {
    if (original.ranges) {
      while (from < to && !changed(from))
        ++from;
      return from;
    }
    const std::size_t common = std::min(to, original.whole.size());
    if (from < common) {
      from = firstDifference(original.whole, patched, from, common);
      if (from < common)
        return from;
    }
    return from < to ? firstOtherThan(patched, 0, from, to) : to;
  }
  // The end is clamped to the patched image, because callers pass ends computed from header
  // fields.
  void cover(std::int64_t from, std::int64_t to) {
    covered.add(from, std::min(to, static_cast<std::int64_t>(patched.size())));
  }

  // The edited language's text table in the patched image: where the language pointer
  // table's entry leads there (a patch may have moved the table), else where it was.
  [[nodiscard]] std::int64_t tableStart() const {
    const auto lang = static_cast<std::size_t>(fw.langIndex);
    if (lang >= fw.langPtr.size())
      return -1;
    if (const auto q = languagePointerTable(fw))
      if (const auto moved = readBE32(patched, *q + 4 * std::int64_t{fw.langIndex});
          moved && *moved > 0)
        return *moved;
    return fw.langPtr[lang];
  }

  // Text number whose pointer is at slot in the edited language's table.
  [[nodiscard]] std::int64_t textNumberOf(std::uint32_t slot) const {
    const std::int64_t start = tableStart();
    if (start <= 0)
      return -1;
    const std::int64_t d = std::int64_t{slot} - start;
    return d >= 0 && d % 4 == 0 ? d / 4 : -1;
  }

  // The language whose entry in the language pointer table lies at slot.
  [[nodiscard]] std::optional<std::size_t> languageOfEntry(std::uint32_t slot) const {
    const auto q = languagePointerTable(fw);
    if (!q || fw.langPtr.empty() || std::int64_t{slot} < *q || (slot - *q) % 4 != 0)
      return std::nullopt;
    const auto i = static_cast<std::size_t>((slot - *q) / 4);
    return i + 1 < fw.langPtr.size() ? std::optional(i) : std::nullopt;
  }

  // The text a number names in the patched image (the phone's view of it).
  [[nodiscard]] std::string patchedText(std::int64_t number) const {
    const std::int64_t start = tableStart();
    if (number < 0 || start < 0)
      return {};
    const auto ptr = readBE32(patched, start + 4 * number);
    if (!ptr || *ptr < 0)
      return {};
    const std::uint8_t zero = 0;
    const auto end = findBytes(patched, ByteView(&zero, 1), static_cast<std::size_t>(*ptr));
    if (!end)
      return {};
    return fromUtf8(
        patched.subspan(static_cast<std::size_t>(*ptr), *end - static_cast<std::size_t>(*ptr)));
  }

  // Finds the root key node whose tag is this slot and drops the first character of its key,
  // unless that is the whole key. Empty when no key has the slot.
  [[nodiscard]] std::string keyForSlot(std::uint32_t slot) const {
    for (const Node *k : model.lmenu.roots())
      if (const auto *n = tagNumber(k->tag); n && static_cast<std::uint32_t>(*n) == slot)
        return k->key.size() > 1 ? k->key.substr(1) : k->key;
    return {};
  }

  // Node names are a prefix plus the target in decimal: 0x1000 is looked up as "m4096", then as
  // "p4096".
  [[nodiscard]] std::string resourceName(std::uint32_t target) const {
    for (const char *prefix : {"m", "p"})
      if (const Node *n = model.tMenu.find(prefix + std::to_string(target)))
        return n->text;
    return {};
  }
};

} // namespace

Explanation explainPatch(const Firmware &fw, const Model &model, ByteView patched) {
  return explainPatched(fw, model, patched, PatchedOver{fw.bin, fw.bin.size(), nullptr});
}

Explanation explainPatched(const Firmware &fw, const Model &model, ByteView patched,
                           const PatchedOver &original) {
  Explanation out;
  Reader r{fw, model, patched, original, {}};
  const std::size_t n = patched.size();

  // Added blocks: every block whose header the patch wrote. Against the ranges a patch wrote
  // such a header begins at most 15 bytes before one of them or inside it; against a whole
  // original anywhere.
  constexpr auto kHeader = static_cast<std::size_t>(kBlockHeaderSize);
  std::vector<std::pair<std::size_t, std::size_t>> starts; // [from, to) where a header may begin
  if (original.ranges) {
    for (const OriginalRange &w : *original.ranges)
      starts.emplace_back(w.offset >= kHeader - 1 ? w.offset - (kHeader - 1) : 0,
                          std::min(n, w.offset + w.bytes.size()));
  } else {
    starts.emplace_back(0, n);
  }
  std::size_t from = 0;
  bool cutShort = false; // a header the image's end cuts short: none lies further on
  for (const auto &[startFrom, startTo] : starts) {
    from = std::max(from, startFrom);
    // The magic of a header that begins inside the range may reach past its end.
    const ByteView within = patched.first(std::min(n, startTo + kBlockMagic.size() - 1));
    while (!cutShort && from + kHeader <= n) {
      const auto h = findBytes(within, ByteView(kBlockMagic), from);
      if (!h)
        break;
      const auto header = BlockHeader::parse(patched, *h);
      if (!header) {
        cutShort = true;
        break;
      }
      from = *h + 1;
      bool written = false;
      for (std::size_t i = *h; i < *h + kHeader; ++i)
        written = written || r.changed(i);
      if (!written)
        continue;
      const std::uint32_t length = header->length;
      const std::uint32_t slot = header->slot;
      const std::uint32_t old = header->oldValue;
      const std::size_t content = *h + kHeader;
      std::int32_t running = 0;
      const auto menu =
          length % 16 == 0 && content + length <= n
              ? decodeMenu(patched, static_cast<std::int64_t>(content), model.marks, running)
              : DecodedMenu{};
      if (const auto lang = r.languageOfEntry(slot)) {
        const auto to = static_cast<std::uint32_t>(content);
        out.tables.push_back({static_cast<std::uint32_t>(*h), *lang, old, to, length / 4,
                              movedTableNote(fw, *lang, old, to)});
        r.cover(static_cast<std::int64_t>(*h), static_cast<std::int64_t>(content + length));
      } else if (menu.isMenu) {
        ExplainedMenu m{static_cast<std::uint32_t>(*h), slot, old, r.keyForSlot(slot), {}, {}, {}};
        if (menu.title) {
          m.titleNumber = *menu.title;
          m.title = r.patchedText(*menu.title);
        }
        for (const auto &item : menu.items)
          m.items.push_back({item.target, item.textNumber, r.patchedText(item.textNumber),
                             r.resourceName(item.target)});
        out.menus.push_back(std::move(m));
        r.cover(static_cast<std::int64_t>(*h), static_cast<std::int64_t>(content + length));
      } else {
        const std::uint8_t zero = 0;
        const auto end = findBytes(patched, ByteView(&zero, 1), content);
        const std::size_t textEnd = end ? *end : n;
        ExplainedText t;
        t.block = static_cast<std::uint32_t>(*h);
        t.slot = slot;
        t.number = r.textNumberOf(slot);
        t.text = fromUtf8(patched.subspan(content, textEnd - content));
        if (t.number >= 0 && static_cast<std::size_t>(t.number) + 1 < fw.texts.size())
          t.oldText = fw.texts[static_cast<std::size_t>(t.number)];
        const std::int64_t padded = textBlockPadded(static_cast<std::int64_t>(textEnd - content));
        r.cover(static_cast<std::int64_t>(*h), static_cast<std::int64_t>(content) + padded);
        out.texts.push_back(std::move(t));
      }
      r.cover(slot, std::int64_t{slot} + 4);
    }
  }
  std::set<std::int64_t> menuTexts;
  for (const auto &m : out.menus) {
    if (m.titleNumber)
      menuTexts.insert(*m.titleNumber);
    for (const auto &item : m.items)
      menuTexts.insert(item.textNumber);
  }
  for (auto &t : out.texts)
    t.changed = t.number >= 0 && !menuTexts.contains(t.number);

  // Key slots changed without a block: a key pointed straight at a menu or command.
  for (const Node *k : model.lmenu.roots()) {
    const auto *slotTag = tagNumber(k->tag);
    if (!slotTag || *slotTag < 0 || !inRange(n, *slotTag, 4))
      continue;
    const auto slot = static_cast<std::size_t>(*slotTag);
    bool changed = false;
    for (std::size_t i = slot; i < slot + 4; ++i)
      changed = changed || (r.changed(i) && !r.covered.contains(static_cast<std::int64_t>(i)));
    if (!changed)
      continue;
    const auto before = static_cast<std::uint32_t>(r.beforeBE32(*slotTag).value_or(0));
    const auto after = static_cast<std::uint32_t>(*readBE32(patched, *slotTag));
    out.slots.push_back(
        {static_cast<std::uint32_t>(slot), k->key.substr(1), before, after, r.resourceName(after)});
    r.cover(*slotTag, std::int64_t{*slotTag} + 4);
  }

  // The string resources' text count.
  if (fw.textTablePos > 4 && inRange(n, fw.textTablePos - 4, 4)) {
    const auto before = r.beforeBE32(fw.textTablePos - 4);
    const auto after = readBE32(patched, fw.textTablePos - 4);
    if (before && after && *before != *after) {
      out.textCount = {{*before, *after}};
      r.cover(fw.textTablePos - 4, fw.textTablePos);
    }
  }

  // Whatever else changed, as plain ranges: looked for in the bytes the patch wrote, or in
  // the whole image when it was compared whole.
  auto uncovered = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = r.nextChanged(from, to); i < to; i = r.nextChanged(i, to)) {
      const auto at = static_cast<std::int64_t>(i);
      if (r.covered.contains(at)) {
        i = static_cast<std::size_t>(
            std::min<std::int64_t>(r.covered.boundaryAfter(at), static_cast<std::int64_t>(to)));
        continue;
      }
      const auto stop = static_cast<std::size_t>(
          std::min<std::int64_t>(r.covered.boundaryAfter(at), static_cast<std::int64_t>(to)));
      std::size_t end = i;
      while (end < stop && r.changed(end))
        ++end;
      ChangedBytes c;
      c.offset = static_cast<std::uint32_t>(i);
      for (std::size_t k = i; k < end; ++k) {
        c.before.push_back(r.before(k));
        c.after.push_back(patched[k]);
      }
      out.other.push_back(std::move(c));
      i = end;
    }
  };
  if (original.ranges)
    for (const OriginalRange &range : *original.ranges)
      uncovered(std::min(range.offset, n), std::min(range.offset + range.bytes.size(), n));
  else
    uncovered(0, n);
  return out;
}

PatchExplained explainBlocks(Firmware &fw, const Model &model,
                             const std::vector<DifBlock> &blocks) {
  // The ranges the blocks write, merged where they overlap or touch, with the bytes they
  // hold now (zeros past the image's end).
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (const DifBlock &b : blocks)
    if (!b.data.empty())
      spans.emplace_back(b.offset, std::size_t{b.offset} + b.data.size());
  std::sort(spans.begin(), spans.end());
  const std::size_t size = fw.bin.size();
  std::vector<OriginalRange> ranges;
  std::size_t rangeEnd = 0;
  for (const auto &[from, to] : spans) {
    if (!ranges.empty() && from <= rangeEnd) {
      rangeEnd = std::max(rangeEnd, to);
      continue;
    }
    if (!ranges.empty())
      ranges.back().bytes.resize(rangeEnd - ranges.back().offset);
    ranges.push_back({from, {}});
    rangeEnd = to;
  }
  if (!ranges.empty())
    ranges.back().bytes.resize(rangeEnd - ranges.back().offset);
  for (OriginalRange &r : ranges)
    if (r.offset < size)
      std::copy_n(fw.bin.begin() + static_cast<std::ptrdiff_t>(r.offset),
                  std::min(r.bytes.size(), size - r.offset), r.bytes.begin());

  if (const BlocksApplied applied = applyBlocks(fw.bin, blocks); !applied)
    return Outcome::refused<PatchExplained>(applied.text);
  PatchExplained e;
  e.explanation = explainPatched(fw, model, fw.bin, PatchedOver{{}, size, &ranges});
  for (const OriginalRange &r : ranges)
    if (r.offset < size)
      std::copy_n(r.bytes.begin(), std::min(r.bytes.size(), size - r.offset),
                  fw.bin.begin() + static_cast<std::ptrdiff_t>(r.offset));
  fw.bin.resize(size);
  return e;
}

namespace {

std::string hex(std::uint32_t v) { return "0x" + hexUpper(v); }
// The words of a text without the space a save ends every text with.
std::string withoutEndSpace(const std::string &cp) {
  return !cp.empty() && cp.back() == ' ' ? cp.substr(0, cp.size() - 1) : cp;
}

// Shows at most 32 bytes, high digit first; a run of 40 gives 32 pairs and an ellipsis.
std::string bytesHex(const Bytes &b) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  const std::size_t shown = std::min<std::size_t>(b.size(), 32);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i)
      out += ' ';
    out += digits[b[i] >> 4];
    out += digits[b[i] & 15];
  }
  if (b.size() > shown)
    out += " …";
  return out;
}

} // namespace

std::string explanationText(const Explanation &e) {
  std::ostringstream out;
  for (const auto &t : e.tables)
    out << t.note << "  [блок " << hex(t.block) << "]\n";
  bool headed = false;
  for (const auto &t : e.texts) {
    if (!t.changed)
      continue;
    if (!headed)
      out << "Тексты с новыми словами:\n";
    headed = true;
    out << "  текст № " << t.number << ": " << quoted(withoutEndSpace(t.oldText.value_or("")))
        << " → " << quoted(withoutEndSpace(t.text)) << "  [блок " << hex(t.block) << "]\n";
  }
  for (const auto &t : e.texts) {
    if (t.changed)
      continue;
    out << "Текст ";
    if (t.number >= 0)
      out << t.number;
    else
      out << "(слот " << hex(t.slot) << ")";
    out << ": " << quoted(t.text);
    if (t.oldText)
      out << " (был " << quoted(*t.oldText) << ")";
    out << "  [блок " << hex(t.block) << "]\n";
  }
  for (const auto &m : e.menus) {
    out << "Меню кнопки " << (m.key.empty() ? "?" : cp1251ToUtf8(m.key)) << " (слот " << hex(m.slot)
        << ", было " << hex(m.oldValue) << ")  [блок " << hex(m.block) << "]\n";
    if (m.titleNumber)
      out << "  Заголовок: " << quoted(m.title) << " (текст " << *m.titleNumber << ")\n";
    int k = 1;
    for (const auto &item : m.items) {
      out << "  " << k++ << ". " << quoted(item.text) << " (текст " << item.textNumber << ") → "
          << hex(item.target);
      if (!item.resource.empty())
        out << " " << quoted(item.resource);
      out << '\n';
    }
  }
  for (const auto &s : e.slots) {
    out << "Кнопка " << cp1251ToUtf8(s.key) << " (слот " << hex(s.slot) << "): " << hex(s.oldTarget)
        << " → " << hex(s.newTarget);
    if (!s.resource.empty())
      out << " " << quoted(s.resource);
    out << '\n';
  }
  if (e.textCount)
    out << "Число текстов: " << e.textCount->first << " → " << e.textCount->second << '\n';
  for (const auto &c : e.other)
    out << "Байты " << hex(c.offset) << " (" << c.after.size() << "): " << bytesHex(c.before)
        << " → " << bytesHex(c.after) << '\n';
  return out.str();
}

} // namespace tirvol
