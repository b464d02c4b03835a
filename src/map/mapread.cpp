#include "map/mapread.h"

#include <string>

#include "map/numbers.h"

namespace tirvol {

void SkipList::add(const MapLine &line, const char *reason) {
  if (lines_.size() < kMaxListedSkips) {
    lines_.push_back({line.number, std::string(line.text), reason});
    return;
  }
  if (unlisted_++ == 0)
    firstUnlisted_ = line.number;
}

std::vector<SkippedLine> SkipList::finish() {
  if (unlisted_ > 0) {
    lines_.push_back({firstUnlisted_, std::string(),
                      "и ещё " + std::to_string(unlisted_) +
                          " пропущенных строк с этой и дальше (не перечислены)"});
    unlisted_ = 0;
  }
  return std::move(lines_);
}

namespace {

// Room in each tree's key index for the entries the map may add to it, counted in a first
// walk over the lines (which only classifies them): the index then never grows, and never
// holds its old table beside the new one, during a long load.
void reserveForEntries(std::string_view content, Model &model) {
  std::size_t keys = 0, resources = 0;
  MapReader reader(content);
  MapLine line;
  while (reader.next(line))
    if (line.kind == MapLineKind::Entry) {
      keys += line.section == MapSection::Keys;
      resources += line.section == MapSection::Menu || line.section == MapSection::Add;
    }
  model.lmenu.reserve(model.lmenu.size() + keys);
  model.tMenu.reserve(model.tMenu.size() + resources);
}

} // namespace

// An [addbin] entry: label "=" offset in bare hex. The label is the writer's note of the
// file that was inserted; the user picks the file again.
const char *parseAddBinEntry(std::string_view text, std::int32_t &offset) {
  const auto eq = text.find('=');
  if (eq == std::string_view::npos)
    return skip::kNoEquals;
  const MapNumber n = readBareHex(text.substr(eq + 1));
  if (!n.fits)
    return skip::kTooLong;
  offset = n.value;
  return nullptr;
}

void readMapContent(std::string_view content, MapPass pass, Firmware &fw, Model &model,
                    const InsertFn &insert, SkipList &skipped) {
  const bool loading = pass != MapPass::Insertion;
  if (loading)
    reserveForEntries(content, model);
  MenuNesting nesting;
  MapReader reader(content);
  MapLine line;
  while (reader.next(line)) {
    if (line.kind == MapLineKind::Skipped) {
      if (loading)
        skipped.add(line, line.reason);
      continue;
    }
    if (line.kind != MapLineKind::Entry)
      continue;
    const char *reason = nullptr;
    switch (line.section) {
    case MapSection::AddBin:
      if (pass != MapPass::FullLoad) {
        std::int32_t offset = 0;
        reason = parseAddBinEntry(line.text, offset);
        if (!reason && pass == MapPass::Insertion && insert)
          insert(offset);
        else if (!reason && pass == MapPass::Check &&
                 (offset < 0 || static_cast<std::uint64_t>(offset) >= kMaxImageSize))
          reason = skip::kOffsetRange;
      }
      break;
    case MapSection::Keys:
      if (loading)
        reason = applyKeysEntry(line.text, model);
      break;
    case MapSection::Menu:
      if (loading)
        reason = applyMenuEntry(line.text, model, nesting);
      break;
    case MapSection::Add:
      if (loading)
        reason = applyAddEntry(line.text, model, nesting);
      break;
    case MapSection::Command:
      if (loading)
        reason = applyCommandEntry(line.text, model.marks);
      break;
    case MapSection::FreeText:
      if (loading)
        reason = applyFreeTextEntry(line.text, fw.textCount, model);
      break;
    case MapSection::FreeMem:
      if (loading)
        reason = applyFreeMemEntry(line.text, model);
      break;
    case MapSection::None:
    case MapSection::Unknown:
      break;
    }
    if (reason)
      skipped.add(line, reason);
  }
}

} // namespace tirvol
