// Reading the shapes of map entries.

#include "map/entries.h"

#include "map/numbers.h"

namespace tirvol {

// Returns nullptr for a good entry, otherwise the reason to skip the line, which the apply
// functions pass on. Name and tag are views into text, so text must outlive the entry. After a
// refusal the entry may be partly filled.
const char *parseNamedEntry(std::string_view text, NamedEntry &entry) {
  const auto eq = text.find('=');
  if (eq == std::string_view::npos)
    return skip::kNoEquals;
  entry.name = text.substr(0, eq);
  const std::string_view rest = text.substr(eq + 1);
  const auto comma = rest.find(',');
  const std::string_view number = rest.substr(0, comma);
  // Only the first comma splits: "Call=12,a,b" gives number 12 and tag "a,b".
  entry.tag = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  const MapNumber n = readMapNumber(hexPrefixToAmpH(number), true);
  if (!n.fits)
    return skip::kTooLong;
  if (n.value <= 0)
    return skip::kNotPositive;
  entry.number = n.value;
  return nullptr;
}

// The label is the writer's note of the file that was inserted; the offset stands behind the
// first "=" in bare hex.
const char *parseAddBinEntry(std::string_view text, std::int32_t &offset) {
  const auto eq = text.find('=');
  if (eq == std::string_view::npos)
    return skip::kNoEquals;
  const MapNumber n = readBareHex(text.substr(eq + 1));
  if (!n.fits)
    return skip::kTooLong;
  offset = n.value;
  return nullptr;
}

Bounds splitBounds(std::string_view text) {
  const std::string line = hexPrefixToAmpH(text);
  Bounds b;
  const auto first = line.find('-');
  b.start = line.substr(0, first);
  if (first != std::string::npos) {
    b.hasEnd = true;
    const auto second = line.find('-', first + 1);
    b.end = line.substr(first + 1,
                        second == std::string::npos ? std::string::npos : second - first - 1);
  }
  return b;
}

const char *readNumericBounds(const Bounds &b, std::int32_t &start, std::int32_t &end) {
  const MapNumber s = readMapNumber(b.start, false);
  const MapNumber e = b.hasEnd ? readMapNumber(b.end, false) : MapNumber{};
  if (!s.fits || !e.fits)
    return skip::kTooLong;
  start = s.value;
  if (b.hasEnd)
    end = e.value;
  return nullptr;
}

} // namespace tirvol
