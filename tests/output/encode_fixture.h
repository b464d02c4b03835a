#pragma once
// An image for the encoder: 0x11 data up to kData, 0xFF above up to kSize; the text count
// at 0x8000 (string header at 0x8004), language 0's text pointer table at 0x10000 (every
// pointer 0x11111111), the key slot of the worked example at 0x123450 holding 0x00ABCDEF.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ImageBuilder.h"
#include "ScriptedHost.h"
#include "core/Firmware.h"
#include "core/bytes.h"
#include "menus/Model.h"
#include "output/encode.h"
#include "text/cp1251.h"

namespace tirvol::test {

inline constexpr std::int32_t kData = 0x130000;
inline constexpr std::int32_t kSize = 0x140000;
inline constexpr std::int32_t kTable = 0x10000;
inline constexpr std::int32_t kSlot = 0x123450;

struct Item {
  std::string key;
  std::string text; // UTF-8
  Tag tag = {};
};

struct EncodeWorld {
  explicit EncodeWorld(std::int32_t dataEnd = kData) {
    fw.bin = ImageBuilder(kSize, 0xFF)
                 .fill(0, static_cast<std::size_t>(dataEnd), 0x11)
                 .be32(0x8000, 4000)
                 .be32(kSlot, 0x00ABCDEF)
                 .build();
    fw.langPtr = {kTable, 0x20000, 0};
    fw.textCount = 4000;
    fw.textTablePos = 0x8004;
    model.freeTextStart = 5000;
    model.freeTextEnd = 6000;
  }

  // A key node (text in UTF-8) with its items.
  const Node &key(const std::string &name, const std::string &text, std::int32_t slot,
                  const std::vector<Item> &items) {
    const std::string k = "k" + w1251(name);
    model.lmenu.addRoot(k, w1251(text), slot);
    for (const auto &i : items)
      model.lmenu.addChild(k, i.key, w1251(i.text), i.tag);
    return *model.lmenu.find(k);
  }

  // The worked example: "л.софт > Игры" at kSlot with Календарь (m4096) and Будильник (m8192).
  const Node &workedKey() {
    return key("л.софт", "л.софт > Игры", kSlot, {{"m4096", "Календарь"}, {"m8192", "Будильник"}});
  }

  [[nodiscard]] Bytes at(std::int64_t pos, std::size_t n) const {
    return {fw.bin.begin() + pos, fw.bin.begin() + pos + static_cast<std::int64_t>(n)};
  }
  [[nodiscard]] std::int32_t be32(std::int64_t pos) const { return *readBE32(fw.bin, pos); }

  // One save of the whole tree; its report is kept.
  const EncodeReport &save() {
    report = SetUpdate(fw, model);
    return report;
  }

  Firmware fw;
  Model model;
  EncodeReport report;     // of the last save()
  Encoding enc{fw, model}; // for calling the encoder's parts one at a time
};

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}
inline Bytes be(std::int32_t v) {
  const auto b = longToBytes(v);
  return {b.begin(), b.end()};
}
inline Bytes zeros(std::size_t n) { return Bytes(n, 0); }
inline Bytes header(std::int32_t length, std::int32_t slot, std::int32_t old) {
  return cat({{'M', 'B', 'L', 'K'}, be(length), be(slot), be(old)});
}

} // namespace tirvol::test
