// [freemem]: an area inside the image free for new menus, start "-" end. Any line of the
// section, well formed or not, offers placing menus inside the image. The port finds the
// area in the new image by the bytes in front of it.

#include <algorithm>

#include "core/bytes.h"
#include "map/section.h"

namespace tirvol {

namespace {

const char *read(std::string_view text, SectionRead &r) {
  r.model.insideEnabled = true;
  return readNumericBounds(splitBounds(text), r.model.insideStart, r.model.insideEnd);
}

void write(std::string &out, const Firmware &, const Model &model) {
  appendMapLine(out, "[freemem]");
  if (model.insideStart < model.insideEnd)
    appendMapLine(out, mapRange(model.insideStart, model.insideEnd));
}

// One filler value (0xFF or 0x00) throughout [from, to).
bool allFiller(ByteView bin, std::int64_t from, std::int64_t to) {
  if (from < 0 || to > static_cast<std::int64_t>(bin.size()) || from >= to)
    return false;
  const std::uint8_t f = bin[static_cast<std::size_t>(from)];
  if (f != 0xFF && f != 0x00)
    return false;
  return std::all_of(bin.begin() + from, bin.begin() + to, [f](std::uint8_t b) { return b == f; });
}

bool port(SectionPort &p) {
  std::int32_t start = 0, end = 0;
  (void)readNumericBounds(splitBounds(p.text), start, end);
  if (start >= end) {
    p.drop("область пуста");
    return false;
  }
  const ByteView oldBin(p.oldImage().bin);
  const ByteView newBin(p.newImage().bin);
  if (allFiller(oldBin, start, end) && allFiller(newBin, start, end) &&
      byteAt(oldBin, start) == byteAt(newBin, start)) {
    p.carried(false);
    return true;
  }
  // The bytes in front of the area, found once in the new image, lead to its run.
  constexpr std::int64_t kAnchor = 32;
  if (start < kAnchor || !allFiller(oldBin, start, end)) {
    p.drop("область в старом образе не заполнитель");
    return false;
  }
  const ByteView anchor =
      oldBin.subspan(static_cast<std::size_t>(start - kAnchor), static_cast<std::size_t>(kAnchor));
  const auto first = findBytes(newBin, anchor);
  if (!first || findBytes(newBin, anchor, *first + 1)) {
    p.drop(first ? "в новом образе найдено несколько мест" : "в новом образе не найдено");
    return false;
  }
  const std::int64_t moved = static_cast<std::int64_t>(*first) + kAnchor;
  if (!allFiller(newBin, moved, moved + (end - start))) {
    p.drop("в новом образе на этом месте не заполнитель");
    return false;
  }
  p.out = mapRange(moved, moved + (end - start));
  p.carried(true);
  return true;
}

// The area as the lines so far leave it.
struct Area {
  std::int32_t start = 0;
  std::int32_t end = 0;
};

void check(SectionCheck &c) {
  auto &area = c.state<Area>();
  (void)readNumericBounds(splitBounds(c.text), area.start, area.end);
  const std::int64_t start = area.start;
  const std::int64_t end = area.end;
  if (start >= end)
    return;
  const auto &bin = c.image().bin;
  const auto size = static_cast<std::int64_t>(bin.size());
  if (start < 0 || end > size) {
    c.finding("область " + mapHex(start) + "-" + mapHex(end) + " выходит за пределы образа (" +
              std::to_string(size) + " байт)");
    return;
  }
  if (const auto used = c.firstUsedByte(start, end - start))
    c.finding("область " + mapHex(start) + "-" + mapHex(end) + " занята: байт " +
              mapByte(bin[static_cast<std::size_t>(*used)]) + " по адресу " + mapHex(*used) +
              " — не заполнитель (FF или 00) и не блок прежнего сохранения");
}

} // namespace

extern const MapSectionRow kFreeMemSection{
    .header = "[freemem]",
    .reportPlace = 4,
    .read = read,
    .write = write,
    .port = port,
    .check = check,
};

} // namespace tirvol
