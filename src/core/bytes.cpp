#include "core/bytes.h"
#include "core/platform.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tirvol {

// The range may end exactly at size: with 10 bytes, offset 8 and length 2 pass, while offset 9 and
// length 2 fail. A zero length at offset 10 passes too.
bool inRange(std::size_t size, std::int64_t offset, std::int64_t length) {
  if (offset < 0 || length < 0)
    return false;
  // Both values are non-negative here, so their sum fits in 64 unsigned bits; a signed sum could
  // overflow.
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
  // Each byte is widened to unsigned before its shift, since a byte of 0x80 or more shifted by 24
  // does not fit a signed int. Bytes 00 10 20 30 give 0x00102030, and FF FF FF FF gives -1.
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

// Digits are filled from the right and the zeros already in the string pad the left: 255 gives
// "000000FF". Negative values show their two's complement, so -1 gives "FFFFFFFF".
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
  // Zero has no digit left after stripping, so it is answered as "0" and not as an empty string.
  return first == std::string::npos ? "0" : s.substr(first);
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

namespace {
int hexDigit(char c) { return hexDigitValue(c); }
} // namespace

// Empty text passes, and so does an odd number of digits.
bool isHexText(std::string_view text) {
  for (char c : text)
    if (hexDigit(c) < 0)
      return false;
  return true;
}

// Never fails: a character that is not a hex digit counts as 0, and a missing last digit does too.
// "ABC" gives AB C0, and "G1" gives 01. Callers that must reject such text can test it with
// isHexText first.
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

// Writes all the bytes or none. The source must not overlap the target, because memcpy does not
// allow it.
bool putBytes(std::span<std::uint8_t> bin, std::int64_t offset, ByteView bytes) {
  if (!inRange(bin.size(), offset, static_cast<std::int64_t>(bytes.size())))
    return false;
  if (!bytes.empty())
    std::memcpy(bin.data() + offset, bytes.data(), bytes.size());
  return true;
}

bool putHex(std::span<std::uint8_t> bin, std::int64_t offset, std::string_view hexText) {
  const auto bytes = hexToBytes(hexText);
  return putBytes(bin, offset, bytes);
}

namespace {

// The platform's linear search (glibc's memmem on Linux).
const std::uint8_t *searchMemmem(const std::uint8_t *at, std::size_t length, ByteView pattern) {
  return searchMemory(at, length, pattern.data(), pattern.size());
}

#if defined(__x86_64__)
// The image's patterns are short records and markers ("MBLK" + 0, an open record, a text
// table entry) whose first byte is common in firmware, which sends memmem into its slow
// per-position path. Positions are instead filtered 32 at a time on the pattern's first and
// last bytes and only those that pass are compared whole. When too many pass for that to
// stay cheap (long runs of one byte), the rest of the search goes to memmem.
const std::uint8_t *searchFiltered(const std::uint8_t *begin, std::size_t length,
                                   ByteView pattern) {
  // The pattern needs at least two bytes; findBytes handles a single byte with memchr.
  const std::size_t m = pattern.size();
  const std::uint8_t *const end = begin + length;
  const __m128i first = _mm_set1_epi8(static_cast<char>(pattern.front()));
  const __m128i last = _mm_set1_epi8(static_cast<char>(pattern.back()));
  // Bytes compared on candidates may reach twice the bytes filtered, plus a start allowance.
  std::size_t budget = 4096;
  const std::uint8_t *p = begin;
  // A block reads [p, p + 32 + m - 1); it stays inside the buffer.
  while (static_cast<std::size_t>(end - p) >= 32 + m - 1) {
    const auto *q = reinterpret_cast<const __m128i *>(p);
    // Shifted by m - 1, so that one bit position speaks for both ends of a candidate. With a
    // 5-byte pattern, bit 7 is set when p[7] equals its first byte and p[11] its last.
    const auto *r = reinterpret_cast<const __m128i *>(p + m - 1);
    const __m128i a0 = _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(q), first),
                                     _mm_cmpeq_epi8(_mm_loadu_si128(r), last));
    const __m128i a1 = _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(q + 1), first),
                                     _mm_cmpeq_epi8(_mm_loadu_si128(r + 1), last));
    auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(a0)) |
                (static_cast<std::uint32_t>(_mm_movemask_epi8(a1)) << 16);
    while (mask != 0) {
      // Taking the lowest set bit first makes the result the earliest match.
      const auto bit = static_cast<std::size_t>(std::countr_zero(mask));
      // The first and last bytes are known to match, so only the m - 2 between them are compared.
      // For a 2-byte pattern that is none, and the candidate is a match at once.
      if (std::memcmp(p + bit + 1, pattern.data() + 1, m - 2) == 0)
        return p + bit;
      // Checked before subtracting, as budget is unsigned and would wrap. If all 32 positions of
      // every block are false candidates for a 5-byte pattern, a block costs 160 and earns 64, so
      // the 4096 runs out in the 43rd block. Positions up to p + bit are already ruled out, hence
      // the restart one further.
      if (budget < m)
        return searchMemmem(p + bit + 1, static_cast<std::size_t>(end - (p + bit + 1)), pattern);
      budget -= m;
      // Clears the lowest set bit, moving on to the next candidate.
      mask &= mask - 1;
    }
    p += 32;
    budget += 64;
  }
  // The tail is too short for a full block but may still hold a match.
  return searchMemmem(p, static_cast<std::size_t>(end - p), pattern);
}

// The same filter 64 positions at a time, on processors that have AVX2.
__attribute__((target("avx2"))) const std::uint8_t *
searchFilteredAvx2(const std::uint8_t *begin, std::size_t length, ByteView pattern) {
  const std::size_t m = pattern.size();
  const std::uint8_t *const end = begin + length;
  const __m256i first = _mm256_set1_epi8(static_cast<char>(pattern.front()));
  const __m256i last = _mm256_set1_epi8(static_cast<char>(pattern.back()));
  std::size_t budget = 4096;
  const std::uint8_t *p = begin;
  while (static_cast<std::size_t>(end - p) >= 64 + m - 1) {
    const auto *q = reinterpret_cast<const __m256i *>(p);
    const auto *r = reinterpret_cast<const __m256i *>(p + m - 1);
    const __m256i a0 = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(q), first),
                                        _mm256_cmpeq_epi8(_mm256_loadu_si256(r), last));
    const __m256i a1 = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(q + 1), first),
                                        _mm256_cmpeq_epi8(_mm256_loadu_si256(r + 1), last));
    // The cast to 32 bits unsigned comes first: movemask returns an int, and a set top bit would
    // otherwise be sign-extended over the upper 32 positions.
    auto mask =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(a0))) |
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(a1))) << 32);
    while (mask != 0) {
      const auto bit = static_cast<std::size_t>(std::countr_zero(mask));
      if (std::memcmp(p + bit + 1, pattern.data() + 1, m - 2) == 0)
        return p + bit;
      if (budget < m)
        return searchMemmem(p + bit + 1, static_cast<std::size_t>(end - (p + bit + 1)), pattern);
      budget -= m;
      mask &= mask - 1;
    }
    p += 64;
    budget += 128;
  }
  // Fewer than 64 + m - 1 bytes remain, and the narrower filter starts on them with a fresh
  // budget.
  return searchFiltered(p, static_cast<std::size_t>(end - p), pattern);
}

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

std::optional<std::size_t> findBytes(ByteView bin, ByteView pattern, std::size_t from) {
  // Tested in this order so that the subtraction cannot wrap. An empty pattern is never found.
  if (pattern.empty() || from >= bin.size() || bin.size() - from < pattern.size())
    return std::nullopt;
  const std::uint8_t *at = bin.data() + from;
  const std::size_t length = bin.size() - from;
  const std::uint8_t *hit = nullptr;
  if (pattern.size() == 1)
    hit = static_cast<const std::uint8_t *>(std::memchr(at, pattern[0], length));
#if defined(__x86_64__)
  else if (kHaveAvx2)
    hit = searchFilteredAvx2(at, length, pattern);
  else
    hit = searchFiltered(at, length, pattern);
#else
  else
    hit = searchMemmem(at, length, pattern);
#endif
  if (hit == nullptr)
    return std::nullopt;
  // Counted from the start of bin, not from from: a search for the next match can pass this result
  // plus one.
  return static_cast<std::size_t>(hit - bin.data());
}

std::optional<std::size_t> findBytes(ByteView bin, std::string_view pattern, std::size_t from) {
  return findBytes(bin, asBytes(pattern), from);
}

std::size_t firstDifference(ByteView a, ByteView b, std::size_t from, std::size_t to) {
  constexpr std::size_t kBlock = 4096;
  while (to - from >= kBlock && std::memcmp(a.data() + from, b.data() + from, kBlock) == 0)
    from += kBlock;
  // The differing block is looked at in words, then bytes.
  for (; to - from >= 8; from += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data() + from, 8);
    std::memcpy(&y, b.data() + from, 8);
    if (x != y)
      break;
  }
  while (from < to && a[from] == b[from])
    ++from;
  return from;
}

std::size_t firstOtherThan(ByteView bin, std::uint8_t value, std::size_t from, std::size_t to) {
  // Compared against a block of the value, as two images are.
  constexpr std::size_t kBlock = 4096;
  std::array<std::uint8_t, kBlock> same{};
  same.fill(value);
  while (from < to) {
    const std::size_t n = std::min(kBlock, to - from);
    const std::size_t at = firstDifference(bin.subspan(from, n), same, 0, n);
    if (at < n)
      return from + at;
    from += n;
  }
  return to;
}

} // namespace tirvol
