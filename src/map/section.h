#pragma once
// A kind of map line. A resource map is made of sections, each opened by its header line
// ("[keys]", "[menu]", …) and holding entries of one kind. Everything the program does with
// one kind of entry lives in one file (keys_section.cpp, menu_section.cpp, …) as one row:
// the header, how an entry is read into the trees, how the section is written from them, how
// an entry is carried to another firmware version and how it is checked against an image.
// The table of rows is in sections.cpp; the reader, the load, the map writer, the port and
// the check walk it and know no section by name.
//
// Carrying and checking look into images (menus found by their words in the new image, the
// room a save would use): a row asks that of the SectionPort and SectionCheck it is given,
// which the port and the check of a whole map implement above this layer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Firmware.h"
#include "core/Outcome.h"
#include "map/entries.h"
#include "menus/Model.h"

namespace tirvol {

struct MapSectionRow;

// What one reading of the map does, and what loadMapBin runs.
enum class MapPass {
  FullLoad,  // every section but [addbin], then the key-menu refill
  Insertion, // [addbin]: each entry inserts a file; nothing else
  Check,     // both, with [addbin] entries only checked (checkMap; loadMapBin does nothing)
  Refill,    // no map read: only the key menus refilled from the image (after the analysis)
};

// A map line passed over by the reader, the load or the check, or an old map's line a port
// left out: Refused, the reason as the text (UTF-8, Russian) and the map file as where when
// the lines came from one; with the line's number and the line as read.
struct SkippedLine : Outcome {
  int line = 0;        // 1-based
  std::string content; // the line as read (Windows-1251)

  [[nodiscard]] static SkippedLine of(int line, std::string_view content, std::string reason) {
    SkippedLine skipped;
    skipped.status = Status::Refused;
    skipped.text = std::move(reason);
    skipped.line = line;
    skipped.content = content;
    return skipped;
  }
};

// What the insertion pass does with each [addbin] entry: insert a file at the offset.
using InsertFn = std::function<void(std::int32_t offset)>;

// What a section keeps from one of its lines to the next during one walk over the map (the
// previous [menu] node, the slots [keys] named so far…): one value per row, of a type of the
// row's own, made on first use.
class SectionStates {
public:
  template <class T> T &state() {
    for (auto &[row, value] : states_)
      if (row == row_)
        return *static_cast<T *>(value.get());
    auto value = std::make_shared<T>();
    T &made = *value;
    states_.emplace_back(row_, std::move(value));
    return made;
  }

  // The row whose line is handed out next.
  void enter(const MapSectionRow &row) { row_ = &row; }
  [[nodiscard]] const MapSectionRow &row() const { return *row_; }

private:
  const MapSectionRow *row_ = nullptr;
  std::vector<std::pair<const MapSectionRow *, std::shared_ptr<void>>> states_;
};

// One reading of the map content into the trees and variables.
class SectionRead : public SectionStates {
public:
  SectionRead(MapPass pass, Firmware &fw, Model &model, const InsertFn &insert)
      : pass(pass), fw(fw), model(model), insert(insert) {}

  const MapPass pass;
  Firmware &fw;
  Model &model;
  const InsertFn &insert; // called by the insertion pass only; may be empty
};

// Where something of the old image lies in the new one: how many places, the first of them.
struct Found {
  int count = 0;
  std::int64_t at = 0;
  void add(std::int64_t p) {
    if (count++ == 0)
      at = p;
  }
};

// One map line carried to another firmware version. The row reads `text` and either rewrites
// `out` (the line as the new map holds it; the old line until then) and counts it, or drops
// it with the reason.
class SectionPort : public SectionStates {
public:
  virtual ~SectionPort() = default;

  int line = 0;          // 1-based
  std::string_view text; // the old map's line
  std::string out;       // the new map's line

  [[nodiscard]] virtual const Firmware &oldImage() const = 0;
  [[nodiscard]] virtual const Firmware &newImage() const = 0;
  // The opcodes of the menu records, as the old map sets them.
  [[nodiscard]] virtual const Marks &marks() const = 0;

  // Before the port, in a first walk over the map: the line will look for the old image's
  // bytes at `at` in the new image (the new image is searched once for every line's bytes).
  virtual void wantBytes(std::int64_t at) = 0;
  // Where the bytes this line wanted lie in the new image; nothing when it wanted none, or
  // they do not fit in the old image.
  [[nodiscard]] virtual std::optional<Found> bytesInNew() const = 0;
  // Where the old image's menu at `at` lies in the new image, found by its words.
  [[nodiscard]] virtual Found menuInNew(std::int64_t at) const = 0;
  // The key whose slot in the old image's key tables is `slot`, and its slot in the new one's.
  [[nodiscard]] virtual std::optional<std::string> keyOfOldSlot(std::int32_t slot) const = 0;
  [[nodiscard]] virtual std::optional<std::int32_t> newSlotOf(const std::string &key) const = 0;

  // Rewrites a name=number[,tag] line with the place found (its patch list moved along) and
  // counts it; false, with the line dropped, when it has no one place or its patch list does
  // not move with it.
  virtual bool rewrite(const NamedEntry &entry, const Found &found) = 0;
  // The line is carried, at a new place (moved) or at its old one.
  virtual void carried(bool moved) = 0;
  // The line is left out of the new map, and why (UTF-8).
  virtual void drop(const std::string &reason) = 0;
  // The line names nothing in the image: it is carried only when some other line was found
  // in the new image, which shows it is another version of the old one.
  virtual void hold(bool moved) = 0;
};

// One entry checked against the image it is meant for (opened, with its languages found).
class SectionCheck : public SectionStates {
public:
  virtual ~SectionCheck() = default;

  int line = 0;
  std::string_view text;

  [[nodiscard]] virtual const Firmware &image() const = 0;
  // The whole map as the load reads it: the opcodes, the known menus and commands.
  [[nodiscard]] virtual const Model &map() const = 0;

  // What a text number of the image's language is to a save.
  enum class Text { Free, InUse, PastTable, OutsideImage };
  [[nodiscard]] virtual Text textNumber(std::int64_t n) const = 0;
  // Where the language's text pointer table ends for a save.
  [[nodiscard]] virtual std::optional<std::int64_t> languageTableEnd() const = 0;
  // The first byte of [at, at + size) that a save may not use; nothing when it is all free.
  [[nodiscard]] virtual std::optional<std::int64_t> firstUsedByte(std::int64_t at,
                                                                  std::int64_t size) const = 0;

  // "адрес … за пределами образа (N байт)".
  [[nodiscard]] std::string outsideImage(std::int64_t at) const;

  // What is wrong with the line (UTF-8), in the words of the reason.
  virtual void finding(const std::string &reason) = 0;
  // A menu or command at an address that an earlier line of the map named already.
  virtual void sameAddress(std::int64_t address) = 0;
};

// A kind of map line. Every function but portPrepare and check is given.
struct MapSectionRow {
  const char *header = ""; // lower-case: the reader matches headers lower-cased
  // Read by the insertion pass right after opening, not by the full load (the check reads
  // every section).
  bool readOnOpening = false;
  // The tree each entry adds a node to: room is made in it for every entry before reading.
  Tree Model::*tree = nullptr;
  // Where the port's report lists the section's counts (0 first).
  int reportPlace = 0;

  // Reads one entry; the reason, for the user, when it is skipped.
  const char *(*read)(std::string_view text, SectionRead &r) = nullptr;
  // Writes the section, its header first, each line ending CR LF.
  void (*write)(std::string &out, const Firmware &fw, const Model &model) = nullptr;
  // Before the port: what the entry looks for in the new image (SectionPort::wantBytes).
  void (*portPrepare)(SectionPort &p) = nullptr;
  // Carries the entry; false when the new map leaves it out.
  bool (*port)(SectionPort &p) = nullptr;
  // Checks the entry against the image (nothing to check when null).
  void (*check)(SectionCheck &c) = nullptr;
};

// The helpers of the rows.

// A [menu] or [add] entry's patch list as its node's tag (none when empty).
[[nodiscard]] Tag patchListTag(std::string_view tag);

// "0x" and upper-case hex digits of the 32-bit value: how the map writes addresses.
[[nodiscard]] std::string mapHex(std::int64_t value);
// A byte as two upper-case hex digits, as the check names it.
[[nodiscard]] std::string mapByte(std::uint8_t value);
// "0x…-0x…": a [freetext] or [freemem] range.
[[nodiscard]] std::string mapRange(std::int64_t start, std::int64_t end);
// Appends the line and its CR LF.
void appendMapLine(std::string &out, std::string_view line);
// The reader ends a line at a CR (a lone LF stays part of the line), so a CR inside a name
// or a tag would split its entry and let the rest pass for an entry or a header of its own.
[[nodiscard]] std::string oneLine(std::string text);
// The nodes below the tree's root `rootKey`, depth first, each node directly before its
// children, one space of indentation per level: name=0xADDRESS[,tag].
void writeTreeEntries(std::string &out, const Tree &tree, std::string_view rootKey);

} // namespace tirvol
