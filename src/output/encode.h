#pragma once
// Encoding the key tree into the image: each key is pointed straight at its single item, or
// gets a new menu block (with text blocks for its title and items) in free space. Every
// added block starts with the header of output/blocks.h naming the slot it replaced and its
// old value.
//
// The encoder says nothing to the user: it returns a report of what it wrote, what it had
// to leave out and why, and whether the save must not go on. It journals every range it
// writes, so that the caller can put the image back once the save's files are written.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Firmware.h"
#include "core/Host.h"
#include "core/bytes.h"
#include "menus/Model.h"

namespace tirvol {

struct WrittenRange {
  std::int64_t offset = 0;
  Bytes before; // what the range held (zero bytes where the save had lengthened the image)
};

struct EncodeReport {
  std::size_t blocksWritten = 0;      // added blocks, menus and texts
  std::vector<std::string> warnings;  // UTF-8, each text once, in the order met
  std::optional<std::string> refusal; // UTF-8: why nothing of this save may be written out
  // Every range written, in order. Bytes from sizeBefore on are new (the image grew).
  std::vector<WrittenRange> journal;
  std::size_t sizeBefore = 0;
  std::int32_t mblkPosBefore = 0;
  std::array<std::int32_t, 2> freeMemBefore{};
};

// One save in progress: where the next block goes, the end of the image's data found at its
// start, and the report being filled. Every byte the save writes goes through write().
struct Encoding {
  Encoding(Firmware &firmware, Model &menus);

  Firmware &fw;
  Model &model;
  EncodeReport report;
  std::int64_t blockPos = 0; // where the next added block goes
  std::int64_t dataEnd = 0;  // end of the image's used data, found at the start of the save
  // The spans [start, end) of the blocks earlier saves added, in order: besides filler, the
  // only bytes a new block may take.
  std::vector<std::pair<std::int64_t, std::int64_t>> earlierBlocks;
  // Runs [first, last] of text numbers passed over because their pointer leads to a text.
  std::vector<std::pair<std::int64_t, std::int64_t>> usedTexts;
  // Where the chosen language's text table ends, found at its first use in this save.
  mutable std::optional<std::pair<std::int32_t, std::optional<std::int64_t>>> tableEnd;

  // Writes bytes lying wholly inside the image and journals what they replace.
  void write(std::int64_t at, ByteView bytes);
  void warn(std::string text);
  void refuse(std::string text);
  [[nodiscard]] bool refused() const { return report.refusal.has_value(); }
};

// Encodes the whole of model.lmenu into fw.bin. events, when given, is only yielded to
// while free space is scanned.
[[nodiscard]] EncodeReport SetUpdate(Firmware &fw, Model &model, Host *events = nullptr);

// The menu content for key node n (empty when the key was pointed straight at its item, or
// left as it is); writes the texts itself and advances textindex past them.
[[nodiscard]] Bytes addMenu(Encoding &e, const Node &n, std::int32_t &textindex);

// Writes one text block and points text number index of language position lang at it.
void SaveTextToBin(Encoding &e, std::int32_t lang, std::int32_t index, std::string_view text,
                   bool utf8);

// Puts the image back as it was before the save of `report`: every journaled range, its
// length, and the free-space bounds.
void restoreImage(Firmware &fw, const EncodeReport &report);

} // namespace tirvol
