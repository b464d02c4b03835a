#include "map/numbers.h"

#include "core/bytes.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace tirvol {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) { return hexDigitValue(c); }

// Hexadecimal digits, blanks passed over, up to the first other character. More than eight
// significant digits do not fit; eight with the top bit set are negative.
MapNumber readHexDigits(std::string_view text) {
  std::uint32_t value = 0;
  int significant = 0;
  for (const char c : text) {
    if (isBlank(c))
      continue;
    const int v = hexValue(c);
    if (v < 0)
      break;
    if (significant == 0 && v == 0)
      continue;
    if (++significant > 8)
      return {0, false};
    value = (value << 4) | static_cast<std::uint32_t>(v);
  }
  return {static_cast<std::int32_t>(value), true};
}

// Position just behind an "&H" prefix, if the text starts with one. With skipBlanks, blanks
// before and inside the prefix are passed over.
std::optional<std::size_t> hexPrefixEnd(std::string_view text, bool skipBlanks) {
  std::size_t i = 0;
  auto skip = [&] {
    while (skipBlanks && i < text.size() && isBlank(text[i]))
      ++i;
  };
  skip();
  if (i >= text.size() || text[i] != '&')
    return std::nullopt;
  ++i;
  skip();
  if (i >= text.size() || (text[i] != 'H' && text[i] != 'h'))
    return std::nullopt;
  return i + 1;
}

} // namespace

std::string hexPrefixToAmpH(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '0' && i + 1 < text.size() && text[i + 1] == 'x') {
      out += "&H";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

MapReal readDecimal(std::string_view text) {
  // Gather the characters that continue the number (sign, digits, point, exponent) without
  // blanks, then convert them in one go.
  std::string compact;
  std::size_t i = 0;
  auto next = [&]() -> char {
    while (i < text.size() && isBlank(text[i]))
      ++i;
    return i < text.size() ? text[i] : '\0';
  };
  char c = next();
  if (c == '+' || c == '-') {
    if (c == '-')
      compact += '-';
    ++i;
    c = next();
  }
  std::int64_t intDigits = 0; // significant digits before the point
  std::int64_t leadZeros = 0; // zeros right behind the point before the first other digit
  bool nonZero = false;
  bool anyDigit = false;
  while (isDigit(c)) {
    anyDigit = true;
    if (c != '0' || nonZero) {
      nonZero = true;
      ++intDigits;
      compact += c;
    }
    ++i;
    c = next();
  }
  if (compact.empty() || compact == "-")
    compact += '0';
  if (c == '.') {
    compact += '.';
    ++i;
    c = next();
    while (isDigit(c)) {
      anyDigit = true;
      if (c != '0')
        nonZero = true;
      else if (!nonZero)
        ++leadZeros;
      compact += c;
      ++i;
      c = next();
    }
  }
  if (!anyDigit)
    return {0, true};
  std::int64_t exponent = 0;
  if (c == 'e' || c == 'E') {
    const std::size_t mark = i;
    ++i;
    c = next();
    bool negative = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      ++i;
      c = next();
    }
    if (isDigit(c)) {
      compact += negative ? "e-" : "e";
      while (isDigit(c)) {
        compact += c;
        if (exponent < 1'000'000'000)
          exponent = exponent * 10 + (c - '0');
        ++i;
        c = next();
      }
      if (negative)
        exponent = -exponent;
    } else {
      i = mark; // "1E" alone: the E does not continue the number
    }
  }
  if (!nonZero)
    return {0, true};
  double value = 0;
  const auto result = std::from_chars(compact.data(), compact.data() + compact.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond double: too large does not fit, too small is as good as 0.
    const std::int64_t magnitude = (intDigits > 0 ? intDigits : -leadZeros) + exponent;
    if (magnitude > 0)
      return {0, false};
    return {0, true};
  }
  if (result.ec != std::errc() || !std::isfinite(value))
    return {0, false};
  return {value, true};
}

MapNumber roundToInt32(double value) {
  if (!std::isfinite(value))
    return {0, false};
  double r = std::floor(value);
  const double rest = value - r;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0.0))
    r += 1.0;
  if (r < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
      r > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return {0, false};
  return {static_cast<std::int32_t>(r), true};
}

MapNumber readMapNumber(std::string_view text, bool strictPrefix) {
  if (const auto end = hexPrefixEnd(text, !strictPrefix))
    return readHexDigits(text.substr(*end));
  const MapReal real = readDecimal(text);
  if (!real.fits)
    return {0, false};
  return roundToInt32(real.value);
}

MapNumber readBareHex(std::string_view digits) { return readHexDigits(digits); }

} // namespace tirvol
