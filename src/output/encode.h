#pragma once
// Encoding the key tree into the image: each key is pointed straight at its single item, or
// gets a new menu block (with text blocks for its title and items) in free space. Every
// added block starts with the header of output/blocks.h naming the slot it replaced and its
// old value.
//
// The encoder says nothing to the user: it returns a report of what it wrote, with the
// outcome: the warnings (what it had to leave out and why), and Refused with why when the
// save must not go on. It journals every range it
// writes, so that the caller can put the image back once the save's files are written.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Firmware.h"
#include "core/Outcome.h"
#include "core/bytes.h"
#include "menus/Model.h"
#include "output/freespace.h"

namespace tirvol {

struct WrittenRange {
  std::int64_t offset = 0;
  Bytes before; // what the range held (zero bytes where the save had lengthened the image)
};

// A language's full text pointer table moved to free space so that a save's numbers fit: the
// copy holds the old table's pointers and room for the new ones.
struct TableMove {
  std::int32_t lang = 0;    // languages-list position
  std::int64_t from = 0;    // where the table lies now
  std::int64_t to = -1;     // where the copy's first pointer goes; -1 when it finds no room
  std::int64_t entries = 0; // pointers in the copy
  std::int64_t needed = 0;  // numbers this save needs past the old table
  std::int64_t first = 0;   // the first of them
};

// Done, or Refused: text says why nothing of this save may be written out. warnings: UTF-8,
// each text once, in the order met.
struct EncodeReport : Outcome {
  std::size_t blocksWritten = 0; // added blocks, menus and texts
  // The numbers needed lay past the chosen language's own table: the move that makes room for
  // them. Refused unless the move was allowed; then the move this save made.
  std::optional<TableMove> tableMove;
  bool tableMoved = false;
  // Every range written, in order. Bytes from sizeBefore on are new (the image grew).
  std::vector<WrittenRange> journal;
  std::size_t sizeBefore = 0;
  std::int32_t mblkPosBefore = 0;
  std::array<std::int32_t, 2> freeMemBefore{};
  std::optional<std::int32_t> langPtrBefore; // the moved language's table as opened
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
  // Planning: numbers past the chosen language's table are noted instead of refused, and
  // their slots are not written (a plan is put back whole).
  bool planning = false;
  std::int64_t firstPastTable = -1, lastPastTable = -1;
  // Where the chosen language's text table ends, found at its first use in this save.
  mutable std::optional<std::pair<std::int32_t, std::optional<std::int64_t>>> tableEnd;

  // Writes bytes lying wholly inside the image and journals what they replace.
  void write(std::int64_t at, ByteView bytes);
  void warn(std::string text);
  void refuse(std::string text);
  [[nodiscard]] bool refused() const { return !report.ok(); }
};

// Encodes the whole of model.lmenu into fw.bin. yield, when given, is called now and then
// while free space is scanned. When the numbers the save needs lie past the chosen
// language's own table, the save is refused (report.tableMove says what moving it would
// take) unless moveTextTable: then the table is moved first (one added block, the
// language's entry in the language pointer table pointed at the copy).
[[nodiscard]] EncodeReport SetUpdate(Firmware &fw, Model &model, const YieldFn &yield = {},
                                     bool moveTextTable = false);

// The question the window asks before moving a table (UTF-8), and its caption.
inline constexpr char kMoveTableCaption[] = "Перенос таблицы текстов";
[[nodiscard]] std::string moveTableQuestion(const Firmware &fw, const TableMove &move);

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
