#pragma once
// Byte helpers over the image. Every read is bounds-checked: a read that would pass the end
// of the buffer yields no value instead of touching memory outside it. Numbers inside the
// image are big-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tirvol {

using ByteView = std::span<const std::uint8_t>;

[[nodiscard]] std::optional<std::uint8_t> byteAt(ByteView bin, std::int64_t offset);
// The four bytes at offset, most significant first, as a signed 32-bit value.
[[nodiscard]] std::optional<std::int32_t> readBE32(ByteView bin, std::int64_t offset);
[[nodiscard]] std::optional<std::uint16_t> readBE16(ByteView bin, std::int64_t offset);
// True when [offset, offset + length) lies inside the buffer.
[[nodiscard]] bool inRange(std::size_t size, std::int64_t offset, std::int64_t length);

[[nodiscard]] std::array<std::uint8_t, 4> longToBytes(std::int32_t value);
// 8 upper-case hex digits, the 32-bit two's complement form for negative values.
[[nodiscard]] std::string hex8(std::int32_t value);
// Upper-case hex without leading zeros and without prefix (0 gives "0").
[[nodiscard]] std::string hexUpper(std::uint32_t value);

// Two hex digits a byte, the first the high nibble; an odd final digit is read as if a 0
// followed it. A character that is not a hex digit counts as 0: callers that take hex text
// from outside check it with isHexText first.
[[nodiscard]] std::vector<std::uint8_t> hexToBytes(std::string_view hexText);
// Value of one hex digit (either case), -1 for any other character.
[[nodiscard]] int hexDigitValue(char c);
[[nodiscard]] bool isHexText(std::string_view text);

// Writes the bytes spelled by hexText at offset. Writes nothing and returns false when they
// would not lie wholly inside bin; never changes its length.
bool putHex(std::span<std::uint8_t> bin, std::int64_t offset, std::string_view hexText);
// Same for raw bytes.
bool putBytes(std::span<std::uint8_t> bin, std::int64_t offset, ByteView bytes);

// The lowest offset >= from at which pattern matches wholly inside bin; nothing when none
// (an empty pattern never matches).
[[nodiscard]] std::optional<std::size_t> findBytes(ByteView bin, ByteView pattern,
                                                   std::size_t from = 0);
[[nodiscard]] std::optional<std::size_t> findBytes(ByteView bin, std::string_view pattern,
                                                   std::size_t from = 0);

// The first offset in [from, to) at which a and b differ, or to when none does; both must
// hold [from, to). Equal runs are passed at memcmp speed, a 4 KiB block at a time.
[[nodiscard]] std::size_t firstDifference(ByteView a, ByteView b, std::size_t from, std::size_t to);
// The first offset in [from, to) of bin whose byte is not `value`, or to when there is none.
[[nodiscard]] std::size_t firstOtherThan(ByteView bin, std::uint8_t value, std::size_t from,
                                         std::size_t to);

[[nodiscard]] inline ByteView asBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t *>(s.data()), s.size()};
}

} // namespace tirvol
