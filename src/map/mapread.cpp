// Reading the map content's entries, each by its kind of map line, and the skipped lines.

#include "map/mapread.h"

#include <string>

namespace tirvol {

void SkipList::add(const MapLine &line, const char *reason) {
  if (lines_.size() < kMaxListedSkips) {
    lines_.push_back(SkippedLine::of(line.number, line.text, reason));
    return;
  }
  if (unlisted_++ == 0)
    firstUnlisted_ = line.number;
}

std::vector<SkippedLine> SkipList::finish() {
  if (unlisted_ > 0) {
    lines_.push_back(SkippedLine::of(firstUnlisted_, "",
                                     "и ещё " + std::to_string(unlisted_) +
                                         " пропущенных строк с этой и дальше (не перечислены)"));
    unlisted_ = 0;
  }
  return std::move(lines_);
}

namespace {

// Room in each tree's key index for the entries the map may add to it, counted in a first
// walk over the lines (which only classifies them): the index then never grows, and never
// holds its old table beside the new one, during a long load. A key's node is followed by
// the refill's item under it (one for most keys), so the keys' tree gets room for both.
void reserveForEntries(std::string_view content, Model &model) {
  std::size_t keys = 0, resources = 0;
  MapReader reader(content);
  MapLine line;
  while (reader.next(line))
    if (line.kind == MapLineKind::Entry) {
      keys += line.section->tree == &Model::lmenu;
      resources += line.section->tree == &Model::tMenu;
    }
  model.lmenu.reserve(model.lmenu.size() + 2 * keys);
  model.tMenu.reserve(model.tMenu.size() + resources);
}

} // namespace

void readMapContent(std::string_view content, MapPass pass, Firmware &fw, Model &model,
                    const InsertFn &insert, SkipList &skipped) {
  const bool loading = pass != MapPass::Insertion;
  if (loading)
    reserveForEntries(content, model);
  SectionRead read(pass, fw, model, insert);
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
    // The check reads every section; the full load all but those read on opening, which the
    // insertion pass reads alone.
    const MapSectionRow &row = *line.section;
    if (pass != MapPass::Check && row.readOnOpening != (pass == MapPass::Insertion))
      continue;
    read.enter(row);
    if (const char *reason = row.read(line.text, read))
      skipped.add(line, reason);
  }
}

} // namespace tirvol
