// Menu discovery: every open record of the image that looks like the start of a menu is
// walked, and what the walk meets becomes a node of the resource tree.
//
// The walk knows the records only by their opcode and a few fields. Titles, list headers and
// close records are recognised by the phone's fixed values (A9, 60, 4D), whatever the map's
// [command] section says; only the open record follows initMark.

#include <algorithm>
#include <array>
#include <string>

#include "analysis/analysis.h"
#include "core/bytes.h"
#include "menus/records.h"

namespace tirvol {

namespace {

constexpr std::uint8_t kTitle = 0xA9;
constexpr std::uint8_t kListHeader = 0x60;
constexpr std::uint8_t kClose = 0x4D;
// A record that may follow an open record: it lets the candidate through, though the walk
// finds nothing in it.
constexpr std::uint8_t kAfterOpen61 = 0x61;

bool isItem(std::uint8_t t) { return (t >= 0x51 && t <= 0x59) || t == 0x73; }

// Records of a menu that carry nothing the walk needs.
bool isOtherRecord(std::uint8_t t) {
  switch (t) {
  case 0x03:
  case 0x09:
  case 0x8C:
  case 0x96:
  case 0xB5:
  case 0xDB:
  case 0xDF:
    return true;
  default:
    return false;
  }
}

// Addresses stored in the image are offsets below 2 GiB; anything above names no menu.
constexpr std::uint32_t kFirstBadAddress = 0x80000000u;

std::array<std::uint8_t, 16> openRecord(std::uint8_t initMark) {
  std::array<std::uint8_t, 16> rec{};
  rec[0] = initMark;
  return rec;
}

bool restIsZero(ByteView bin, std::int64_t r) {
  for (std::int64_t i = 1; i < kRecordSize; ++i)
    if (bin[static_cast<std::size_t>(r + i)] != 0)
      return false;
  return true;
}

// Text number `number` of the loaded language; nothing when the language has no such text.
const std::string *textAt(const Firmware &fw, std::int64_t number) {
  if (number < 0 || static_cast<std::uint64_t>(number) >= fw.texts.size())
    return nullptr;
  return &fw.texts[static_cast<std::size_t>(number)];
}

void setTextIfKnown(const Firmware &fw, Tree &tree, Node &n, std::int64_t number) {
  if (const std::string *s = textAt(fw, number))
    tree.setText(n, *s);
}

// Whether a walk from offset would meet a title or an item record before it stops: the same
// stop rules as scan, without touching the tree. A new node whose walk finds nothing would be
// added and removed again at once; asking first spares the tree (and any view on it) the
// churn, which matters on images where nearly every offset is an open record.
bool walkFindsAnything(ByteView bin, std::int64_t offset, std::uint8_t initMark) {
  for (std::int64_t r = offset; inRange(bin.size(), r, kRecordSize); r += kRecordSize) {
    const std::uint8_t t = bin[static_cast<std::size_t>(r)];
    if (t == initMark || t == kClose)
      return false;
    if (t == kTitle)
      return true;
    if (t == kListHeader || isOtherRecord(t))
      continue;
    if (isItem(t))
      return static_cast<std::uint32_t>(*readBE32(bin, r + 8)) < kFirstBadAddress;
    if (restIsZero(bin, r))
      return false;
  }
  return false;
}

// The first open record at or after from. The search runs through the image in windows: a
// sanitizer-checked memmem validates its whole haystack on every call, which would make an
// image dense with open records quadratic; each window costs one fast search otherwise.
// Runs of overlapping open records (a stretch of zeros when initMark is 00) are met at every
// offset: the next one is tried in place before a search is set up.
std::optional<std::size_t> nextOpenRecord(ByteView bin, ByteView pattern, std::size_t from) {
  constexpr std::size_t kWindow = 4096;
  if (inRange(bin.size(), static_cast<std::int64_t>(from),
              static_cast<std::int64_t>(pattern.size())) &&
      std::equal(pattern.begin(), pattern.end(), bin.begin() + static_cast<std::ptrdiff_t>(from)))
    return from;
  while (from < bin.size() && bin.size() - from >= pattern.size()) {
    const std::size_t length = std::min(bin.size() - from, kWindow + pattern.size() - 1);
    if (const auto hit = findBytes(bin.subspan(from, length), pattern))
      return from + *hit;
    from += kWindow;
  }
  return std::nullopt;
}

// k = 1000 * p / size rounded to the nearest integer, halves to even.
std::int64_t permille(std::int64_t p, std::int64_t size) {
  const std::int64_t num = 1000 * p;
  std::int64_t k = num / size;
  const std::int64_t twice = 2 * (num % size);
  if (twice > size || (twice == size && k % 2 != 0))
    ++k;
  return k;
}

} // namespace

void scan(const Firmware &fw, Model &model, Node &n, std::int64_t offset) {
  const ByteView bin(fw.bin);
  Tree &tree = model.tMenu;
  const std::uint8_t initMark = model.marks.initMark;
  std::int64_t next = 0; // running text number set by the list header
  bool titled = false;
  bool found = false;

  // A record that does not lie wholly inside the image ends the walk like the end itself.
  for (std::int64_t r = offset; inRange(bin.size(), r, kRecordSize); r += kRecordSize) {
    const std::uint8_t t = bin[static_cast<std::size_t>(r)];
    if (t == initMark || t == kClose)
      break;
    if (t == kTitle) {
      setTextIfKnown(fw, tree, n, *readBE16(bin, r + 2));
      titled = found = true;
    } else if (t == kListHeader) {
      const std::uint16_t k = *readBE16(bin, r + 2);
      next = k;
      // A list header names the menu only until a real title turns up.
      if (!titled)
        setTextIfKnown(fw, tree, n, k);
    } else if (isItem(t)) {
      const auto target = static_cast<std::uint32_t>(*readBE32(bin, r + 8));
      if (target >= kFirstBadAddress)
        break;
      // Items 57 to 59 name their own texts; the consecutive numbering resumes only with
      // the next list header.
      if (t >= 0x57 && t <= 0x59)
        next = 0;
      std::int64_t number = 0;
      if (next != 0)
        number = next++;
      else
        number = *readBE16(bin, r + 12);
      const std::string *itemText = number >= 1 ? textAt(fw, number) : nullptr;

      const std::string key = "m" + std::to_string(target);
      if (tree.contains(key))
        tree.moveToLastChild(key, n.key); // refused when the target is n or holds n
      else
        tree.addChild(n.key, key, itemText ? *itemText : std::string());
      found = true;

      if (!titled) {
        // Menus without a title record may carry the title's text number in their first
        // item; byte 1 then tells whether the rest of the records still belong to them.
        const std::uint8_t b = bin[static_cast<std::size_t>(r + 1)];
        const std::uint16_t k2 = *readBE16(bin, r + 6);
        if (k2 > 0) {
          setTextIfKnown(fw, tree, n, k2);
          titled = true;
        }
        if (b == 0x21 || b == 0x1F)
          return;
      }
    } else if (!isOtherRecord(t) && restIsZero(bin, r)) {
      break;
    }
  }

  // An open record followed by neither a title nor an item was no menu.
  if (!found)
    tree.remove(std::string(n.key));
}

void findMenus(const Firmware &fw, Model &model, const SetLineFn &setLine) {
  ByteView bin(fw.bin);
  Marks &marks = model.marks;
  Tree &tree = model.tMenu;

  // Images of the other firmware family open their menus with C9 and title them with A8.
  auto pattern = openRecord(marks.initMark);
  std::optional<std::size_t> hit = findBytes(bin, pattern);
  if (!hit) {
    marks.initMark = 0xC9;
    marks.titleMark = 0xA8;
    pattern = openRecord(marks.initMark);
    hit = findBytes(bin, pattern);
  }

  auto size = static_cast<std::int64_t>(bin.size());
  std::int64_t lastShown = -1;
  // Every occurrence in increasing order, overlapping ones included.
  for (; hit; hit = nextOpenRecord(bin, pattern, *hit + 1)) {
    const auto o = static_cast<std::int64_t>(*hit);
    if (o % 4 != 0)
      continue;

    const auto b1 = byteAt(bin, o + 16);
    const auto b2 = byteAt(bin, o + 32);
    const bool accepted =
        (b1 && (*b1 == kListHeader || *b1 == kAfterOpen61 || *b1 == marks.titleMark)) ||
        (b2 && (*b2 == kListHeader || *b2 == marks.titleMark));
    if (accepted) {
      const std::string digits = std::to_string(o);
      if (Node *known = tree.find("m" + digits)) {
        scan(fw, model, *known, o + 16);
      } else if (!tree.contains("p" + digits) && walkFindsAnything(bin, o + 16, marks.initMark)) {
        if (Node *added = tree.addChild("f", "m" + digits, std::string()))
          scan(fw, model, *added, o + 16);
      }
    }

    // The bar moves in steps of a hundredth; an image dense with open records would
    // otherwise ask for the same step thousands of times.
    const std::int64_t p = o + 1;
    const std::int64_t k = permille(p, size);
    if (k % 10 == 0 && k != lastShown) {
      lastShown = k;
      if (setLine) {
        setLine(static_cast<float>(static_cast<double>(p) / static_cast<double>(size)));
        // The progress update lets the window's events run; the image is looked at afresh
        // rather than trusting a view taken before them.
        bin = ByteView(fw.bin);
        size = static_cast<std::int64_t>(bin.size());
      }
    }
  }
}

} // namespace tirvol
