#pragma once
// What a patch does, in the terms of the menus: every block the encoder adds carries a header
// naming the slot it replaced and that slot's old value, so a patched image can be read back
// into texts, key menus and direct key changes. What is left over is listed as plain bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Firmware.h"
#include "core/bytes.h"
#include "menus/Model.h"
#include "output/patch.h"

namespace tirvol {

struct ExplainedText {
  std::uint32_t block = 0;
  std::int64_t number = -1; // -1: the slot lies in no table of the edited language
  std::uint32_t slot = 0;
  std::string text; // Windows-1251, as the phone will show it
  std::optional<std::string> oldText;
  // No menu of the patch shows the text: it gives a text of the language new words.
  bool changed = false;
};

struct ExplainedItem {
  std::uint32_t target = 0;
  std::int32_t textNumber = 0;
  std::string text;     // the item's text
  std::string resource; // what the map or analysis calls the target ("" when unknown)
};

struct ExplainedMenu {
  std::uint32_t block = 0;
  std::uint32_t slot = 0;
  std::uint32_t oldValue = 0;
  std::string key; // the key node's name when the map names the slot
  std::optional<std::int32_t> titleNumber;
  std::string title;
  std::vector<ExplainedItem> items;
};

struct ExplainedSlot {
  std::uint32_t slot = 0;
  std::string key;
  std::uint32_t oldTarget = 0, newTarget = 0;
  std::string resource;
};

// A language's text pointer table the patch moved: the copy's block and the language pointer
// table's entry that now points at it.
struct ExplainedTable {
  std::uint32_t block = 0;
  std::size_t lang = 0; // languages-list position
  std::uint32_t from = 0, to = 0;
  std::uint32_t entries = 0;
  std::string note; // "таблица текстов языка «…» перенесена: 0x… → 0x…" (UTF-8)
};

struct ChangedBytes {
  std::uint32_t offset = 0;
  Bytes before, after;
};

struct Explanation {
  std::vector<ExplainedTable> tables;
  std::vector<ExplainedText> texts;
  std::vector<ExplainedMenu> menus;
  std::vector<ExplainedSlot> slots;
  std::optional<std::pair<std::int32_t, std::int32_t>> textCount; // before, after
  std::vector<ChangedBytes> other;
};

// fw: the image before the patch, with its language's texts loaded; model: the trees of its
// map (keys, resources); patched: the image with the patch applied.
[[nodiscard]] Explanation explainPatch(const Firmware &fw, const Model &model, ByteView patched);

// What a patched image held before the patch: the whole original, or (ranges given) only the
// bytes of the ranges the patch wrote, outside which the patched image holds the original's
// bytes. Ranges are sorted and apart; where one passes the original's size it holds zeros.
struct OriginalRange {
  std::size_t offset = 0;
  Bytes bytes;
};
struct PatchedOver {
  ByteView whole;       // the original, when ranges is null
  std::size_t size = 0; // the original's length
  const std::vector<OriginalRange> *ranges = nullptr;
};
// explainPatch with the original given by `original`; fw's texts and tables are the
// original's (fw.bin itself is not read).
[[nodiscard]] Explanation explainPatched(const Firmware &fw, const Model &model, ByteView patched,
                                         const PatchedOver &original);

// Applies blocks to fw.bin in place and explains them, holding beside the image only the bytes
// the blocks replace; fw.bin is as it was again on return. Refused, with why, when the patch
// cannot be applied.
struct PatchExplained : Outcome {
  Explanation explanation;
};
[[nodiscard]] PatchExplained explainBlocks(Firmware &fw, const Model &model,
                                           const std::vector<DifBlock> &blocks);

// The explanation as text for people (UTF-8).
[[nodiscard]] std::string explanationText(const Explanation &e);

} // namespace tirvol
