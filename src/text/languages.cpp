#include "text/languages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/bytes.h"
#include "text/codec.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {
constexpr std::size_t kNameEntry = 40;
// Phone texts are menu names and short messages. A text is read up to its zero byte, but at
// most this far: a pointer into data without zeros must not make every text the rest of
// the image (broken images open in time, not in hours).
constexpr std::size_t kMaxTextBytes = 4096;
constexpr std::size_t kMaxNames = 50;
} // namespace

bool findLanguages(Firmware &fw) {
  std::vector<std::uint8_t> german(kNameEntry, 0);
  std::memcpy(german.data(), "Deutsch", 7);
  const auto at = findBytes(fw.bin, german);
  if (!at) {
    for (std::size_t n = 0; n < fw.langNames.size(); ++n)
      fw.langNames[n] = w1251("Язык № ") + std::to_string(n + 1);
    return false;
  }
  for (std::size_t n = 0; n < kMaxNames; ++n) {
    const std::size_t pos = *at + kNameEntry * n;
    // A table running into the end of the image ends with its last whole entry.
    if (!inRange(fw.bin.size(), static_cast<std::int64_t>(pos), kNameEntry))
      break;
    const auto *entry = fw.bin.data() + pos;
    if (entry[0] == 0)
      break;
    std::vector<std::uint8_t> name;
    for (std::size_t k = 0; k < kNameEntry; ++k)
      if (entry[k] != 0)
        name.push_back(entry[k]);
    fw.langNames[n] = fromUtf8(name);
  }
  return true;
}

bool findStrings(Firmware &fw) {
  const auto s = findBytes(fw.bin, std::string_view("*ERROR*"));
  if (!s)
    return false;
  const auto sBytes = longToBytes(static_cast<std::int32_t>(*s));
  const auto p = findBytes(fw.bin, sBytes);
  if (!p) {
    fw.textTablePos = -1;
    return false;
  }
  const auto P = static_cast<std::int64_t>(*p);
  fw.textTablePos = static_cast<std::int32_t>(P);
  const auto count = readBE32(fw.bin, P - 4);
  const auto L = readBE32(fw.bin, P + 60);
  const auto Q = readBE32(fw.bin, P + 8);
  if (!count || !L || !Q || *L < 0 || *Q < 0)
    return false;
  const auto zero = std::uint8_t{0};
  if (!inRange(fw.bin.size(), *L, 1))
    return false;
  const auto z = findBytes(fw.bin, ByteView(&zero, 1), static_cast<std::size_t>(*L) + 1);
  if (!z)
    return false;
  const std::int64_t K = static_cast<std::int64_t>(*z) - *L;
  // The pointer table must hold K pointers inside the image.
  if (!inRange(fw.bin.size(), *Q, 4 * K))
    return false;
  fw.textCount = *count;
  fw.langList.assign(static_cast<std::size_t>(K + 1), 0);
  fw.langPtr.assign(static_cast<std::size_t>(K + 1), 0);
  for (std::int64_t i = 0; i <= K; ++i)
    fw.langList[static_cast<std::size_t>(i)] = fw.bin[static_cast<std::size_t>(*L + i)];
  for (std::int64_t i = 0; i < K; ++i)
    fw.langPtr[static_cast<std::size_t>(i)] = *readBE32(fw.bin, *Q + 4 * i);
  return true;
}

std::int64_t languageTextCount(const Firmware &fw, std::size_t i) {
  // The list's terminating entry has no entry after it: nothing to load.
  if (i + 1 >= fw.langPtr.size())
    return -1;
  const std::int64_t start = fw.langPtr[i];
  const std::int64_t next = fw.langPtr[i + 1];
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(next - start) / 4.0));
}

void loadLanguage(Firmware &fw, std::int32_t start, std::int64_t n) {
  fw.texts.clear();
  fw.textPtr.clear();
  if (n < 0)
    return;
  // Only pointers that lie wholly inside the image can be read: a table that runs past the
  // end is cut there, so a broken tag cannot make the editor allocate for millions of texts.
  const std::int64_t size = static_cast<std::int64_t>(fw.bin.size());
  const std::int64_t readable = start < 0 || start >= size ? 0 : (size - start) / 4;
  n = std::min<std::int64_t>(n, std::max<std::int64_t>(readable - 1, 0));
  fw.texts.assign(static_cast<std::size_t>(n + 1), std::string());
  fw.textPtr.assign(static_cast<std::size_t>(n + 1), 0);
  for (std::int64_t j = 0; j <= n; ++j)
    fw.textPtr[static_cast<std::size_t>(j)] = readBE32(fw.bin, start + 4 * j).value_or(0);
  const std::uint8_t zero = 0;
  for (std::int64_t j = 0; j < n; ++j) {
    const std::int32_t ptr = fw.textPtr[static_cast<std::size_t>(j)];
    // A text outside the image stays empty; so does one of pointer 0, the image's first byte,
    // which is where no text lies (a moved table's spare entries hold 0).
    if (ptr <= 0 || static_cast<std::size_t>(ptr) >= fw.bin.size())
      continue;
    const auto from = static_cast<std::size_t>(ptr);
    const std::size_t window = std::min(fw.bin.size() - from, kMaxTextBytes + 1);
    const auto end = findBytes(ByteView(fw.bin.data() + from, window), ByteView(&zero, 1));
    if (!end) {
      if (window <= kMaxTextBytes)
        continue; // no zero byte after it before the image ends: empty
      fw.texts[static_cast<std::size_t>(j)] =
          fromUtf8(ByteView(fw.bin.data() + from, kMaxTextBytes));
      continue;
    }
    fw.texts[static_cast<std::size_t>(j)] = fromUtf8(ByteView(fw.bin.data() + from, *end));
  }
}

} // namespace tirvol
