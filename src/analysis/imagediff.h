#pragma once
// Two images compared in the terms of their menus: what each phone key opens (title, items,
// their order, names and targets), the texts of one language, the blocks added by saves,
// and whatever other bytes differ, summed up. Bytes that differ only inside free space (the
// fill of erased flash or zero bytes, where nothing points) change no menu.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Firmware.h"
#include "menus/Model.h"

namespace tirvol {

enum class ItemChangeKind { Added, Removed, Renamed, Moved, Retargeted };

struct ItemChange {
  ItemChangeKind kind = ItemChangeKind::Added;
  std::string text;    // the item's text (Windows-1251): in B, or in A when removed
  std::string oldText; // Renamed: the text in A
  std::uint32_t target = 0;
  std::uint32_t oldTarget = 0; // Retargeted: the target in A
  int from = 0, to = 0;        // 1-based positions in A and in B (0: not there)
};

struct KeyDiff {
  std::string key; // the key's name (Windows-1251)
  std::uint32_t slot = 0;
  std::uint32_t opensA = 0, opensB = 0;                     // what the slot holds in each image
  std::optional<std::pair<std::string, std::string>> title; // A, B; set when they differ
  std::vector<ItemChange> items;
};

struct TextDiff {
  std::int64_t number = 0;
  std::string before, after; // Windows-1251
};

struct DiffRanges {
  int ranges = 0;
  std::int64_t bytes = 0;
  std::uint32_t first = 0; // offset of the first range
};

struct ImageDiff {
  std::vector<KeyDiff> keys;
  std::vector<TextDiff> texts; // texts of A that read otherwise in B
  int textsTaken = 0;          // numbers empty in A that hold a text in B
  std::optional<std::pair<std::int32_t, std::int32_t>> textCount;
  std::vector<std::uint32_t> blocksOnlyA, blocksOnlyB; // block header offsets
  // B's text tables moved where A has them in place: "таблица текстов языка «…» перенесена:
  // 0x… → 0x…" (UTF-8).
  std::vector<std::string> movedTables;
  std::int64_t lengthA = 0, lengthB = 0;
  DiffRanges other; // bytes that differ outside menus, texts, blocks and free space
  DiffRanges free;  // bytes that differ inside free space only

  // Nothing the phone shows differs: what the keys open, the texts, and every byte outside
  // free space. Blocks, a grown image and a new text count lie in free space or serve the
  // menus; by themselves they change nothing the user sees.
  [[nodiscard]] bool equalInMenus() const {
    return keys.empty() && texts.empty() && other.ranges == 0;
  }
};

// a and b: both opened with their texts of one language loaded; model: the trees of a's map
// (its key nodes say which slots are keys, its resources name targets).
[[nodiscard]] ImageDiff diffImages(const Firmware &a, const Model &model, const Firmware &b);

// The comparison as text for people (UTF-8), in the words `explain` uses; "равны" when the
// images are equal in menus.
[[nodiscard]] std::string diffText(const ImageDiff &d);

} // namespace tirvol
