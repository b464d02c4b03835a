// What the rows of the map-section table share in writing their sections.

#include "map/section.h"

#include <algorithm>

#include "core/bytes.h"

namespace tirvol {

namespace {

// The reader counts at most this many leading spaces as depth; deeper lines read the same
// with this indentation, and a pathological chain of nested menus cannot blow the file up.
constexpr std::size_t kMaxIndent = 255;

} // namespace

std::string SectionCheck::outsideImage(std::int64_t at) const {
  return "адрес " + mapHex(at) + " за пределами образа (" + std::to_string(image().bin.size()) +
         " байт)";
}

Tag patchListTag(std::string_view tag) {
  if (tag.empty())
    return {};
  return std::string(tag);
}

std::string mapHex(std::int64_t value) {
  return "0x" + hexUpper(static_cast<std::uint32_t>(value));
}

std::string mapByte(std::uint8_t value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  return {digits[value >> 4], digits[value & 15]};
}

std::string mapRange(std::int64_t start, std::int64_t end) {
  return mapHex(start) + "-" + mapHex(end);
}

void appendMapLine(std::string &out, std::string_view line) {
  out.append(line);
  out.append("\r\n");
}

std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  return text;
}

void writeTreeEntries(std::string &out, const Tree &tree, std::string_view rootKey) {
  const Node *root = tree.find(rootKey);
  if (!root)
    return;
  // An explicit stack: trees found in an image may nest deeper than the call stack allows.
  std::vector<std::pair<const Node *, std::size_t>> pending; // parent, next child index
  pending.emplace_back(root, 0);
  while (!pending.empty()) {
    auto &[parent, index] = pending.back();
    if (index >= parent->children.size()) {
      pending.pop_back();
      continue;
    }
    const Node &c = *parent->children[index++];
    const std::size_t level = pending.size() - 1;
    out.append(std::min(level, kMaxIndent), ' ');
    out.append(oneLine(c.text));
    out.append("=");
    out.append(mapHex(keyAddress(c.key)));
    if (const std::string *text = tagText(c.tag); text && !text->empty()) {
      out.append(",");
      out.append(oneLine(*text));
    } else if (const std::int32_t *number = tagNumber(c.tag)) {
      out.append(",");
      out.append(std::to_string(*number));
    }
    out.append("\r\n");
    if (!c.children.empty())
      pending.emplace_back(&c, 0);
  }
}

} // namespace tirvol
