#include "core/bytes.h"

#include <cstring>
#include <string.h> // memmem

namespace tirvol {

bool inRange(std::size_t size, std::int64_t offset, std::int64_t length) {
  if (offset < 0 || length < 0)
    return false;
  const auto end = static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length);
  return end <= size;
}

std::optional<std::uint8_t> byteAt(ByteView bin, std::int64_t offset) {
  if (!inRange(bin.size(), offset, 1))
    return std::nullopt;
  return bin[static_cast<std::size_t>(offset)];
}

std::optional<std::int32_t> readBE32(ByteView bin, std::int64_t offset) {
  if (!inRange(bin.size(), offset, 4))
    return std::nullopt;
  const auto *p = bin.data() + offset;
  const std::uint32_t v = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                          (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
  return static_cast<std::int32_t>(v);
}

std::optional<std::uint16_t> readBE16(ByteView bin, std::int64_t offset) {
  if (!inRange(bin.size(), offset, 2))
    return std::nullopt;
  const auto *p = bin.data() + offset;
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::array<std::uint8_t, 4> longToBytes(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

std::string hex8(std::int32_t value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  auto v = static_cast<std::uint32_t>(value);
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4)
    s[static_cast<std::size_t>(i)] = digits[v & 0xF];
  return s;
}

std::string hexUpper(std::uint32_t value) {
  std::string s = hex8(static_cast<std::int32_t>(value));
  const auto first = s.find_first_not_of('0');
  return first == std::string::npos ? "0" : s.substr(first);
}

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}
} // namespace

bool isHexText(std::string_view text) {
  for (char c : text)
    if (hexDigit(c) < 0)
      return false;
  return true;
}

std::vector<std::uint8_t> hexToBytes(std::string_view hexText) {
  std::vector<std::uint8_t> out;
  out.reserve((hexText.size() + 1) / 2);
  for (std::size_t i = 0; i < hexText.size(); i += 2) {
    const int hi = hexDigit(hexText[i]);
    const int lo = i + 1 < hexText.size() ? hexDigit(hexText[i + 1]) : 0;
    out.push_back(static_cast<std::uint8_t>(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo)));
  }
  return out;
}

bool putBytes(std::vector<std::uint8_t> &bin, std::int64_t offset, ByteView bytes) {
  if (!inRange(bin.size(), offset, static_cast<std::int64_t>(bytes.size())))
    return false;
  if (!bytes.empty())
    std::memcpy(bin.data() + offset, bytes.data(), bytes.size());
  return true;
}

bool putHex(std::vector<std::uint8_t> &bin, std::int64_t offset, std::string_view hexText) {
  const auto bytes = hexToBytes(hexText);
  return putBytes(bin, offset, bytes);
}

std::optional<std::size_t> findBytes(ByteView bin, ByteView pattern, std::size_t from) {
  if (pattern.empty() || from >= bin.size() || bin.size() - from < pattern.size())
    return std::nullopt;
  // glibc's memmem is a two-way search with a vectorised first-byte scan: linear and fast
  // on the multi-megabyte images, whatever the pattern.
  const void *hit =
      memmem(bin.data() + from, bin.size() - from, pattern.data(), pattern.size());
  if (hit == nullptr)
    return std::nullopt;
  return static_cast<std::size_t>(static_cast<const std::uint8_t *>(hit) - bin.data());
}

std::optional<std::size_t> findBytes(ByteView bin, std::string_view pattern, std::size_t from) {
  return findBytes(bin, asBytes(pattern), from);
}

} // namespace tirvol
