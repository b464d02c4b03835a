#include "text/codec.h"

#include <array>
#include <cmath>

#include "core/bytes.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {
// cyrLetters: А..Я, а..я (bytes C0..FF) then ё (B8).
constexpr std::array<unsigned char, 65> kLetters = [] {
  std::array<unsigned char, 65> a{};
  for (int i = 0; i < 64; ++i)
    a[static_cast<std::size_t>(i)] = static_cast<unsigned char>(0xC0 + i);
  a[64] = 0xB8;
  return a;
}();

// cyrUtf8: the two UTF-8 bytes of each letter, in the same order.
constexpr std::array<unsigned char, 130> kUtf8 = [] {
  std::array<unsigned char, 130> a{};
  for (int i = 0; i < 64; ++i) {
    const int cp = 0x410 + i; // А..я
    a[2 * static_cast<std::size_t>(i)] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    a[2 * static_cast<std::size_t>(i) + 1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  }
  a[128] = 0xD1;
  a[129] = 0x91;
  return a;
}();

// Every pair of bytes and every single byte with the 1-based position of its first
// occurrence in kUtf8 (0 when none), so decoding is one look-up per pair. Filled from the
// last position down, so the first occurrence is what stays. Made by the compiler: the
// program's data, not built by every run.
struct PositionTables {
  std::array<std::uint8_t, 65536> pair{};
  std::array<std::uint8_t, 256> single{};
};

constexpr PositionTables kTables = [] {
  PositionTables t;
  for (std::size_t p = kUtf8.size(); p >= 1; --p) {
    t.single[kUtf8[p - 1]] = static_cast<std::uint8_t>(p);
    if (p < kUtf8.size())
      t.pair[static_cast<std::size_t>(kUtf8[p - 1]) * 256 + kUtf8[p]] =
          static_cast<std::uint8_t>(p);
  }
  return t;
}();

int findInTable(const unsigned char *seq, std::size_t len) {
  return len == 2 ? kTables.pair[static_cast<std::size_t>(seq[0] * 256 + seq[1])]
                  : kTables.single[seq[0]];
}
} // namespace

std::string toUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
      continue;
    }
    bool found = false;
    for (std::size_t k = 0; k < kLetters.size(); ++k) {
      if (kLetters[k] == c) {
        out += static_cast<char>(kUtf8[2 * k]);
        out += static_cast<char>(kUtf8[2 * k + 1]);
        found = true;
        break;
      }
    }
    if (!found)
      appendUtf8(out, cp1251ToUnicode(c));
  }
  return out;
}

std::string fromUtf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    const std::size_t len = i + 1 < bytes.size() ? 2 : 1;
    const int p = findInTable(bytes.data() + i, len);
    if (p > 0) {
      // (p + 1) / 2 rounded to nearest, halves to even: an odd p gives its letter exactly.
      int letter = static_cast<int>(std::nearbyint((p + 1) / 2.0));
      if (letter > static_cast<int>(kLetters.size()))
        letter = static_cast<int>(kLetters.size());
      out += static_cast<char>(kLetters[static_cast<std::size_t>(letter - 1)]);
    }
    i += 2;
  }
  return out;
}

std::string fromUtf8(std::string_view bytes) { return fromUtf8(asBytes(bytes)); }

} // namespace tirvol
