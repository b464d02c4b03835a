// [addbin]: the extra files of a firmware version that go into the one combined image, each
// entry label "=" offset in bare hex. The label is the path of the file that was inserted,
// as the writer noted it; the user picks the file again when the image is opened, so the
// section is read right after opening rather than by the full load.

#include <algorithm>
#include <optional>
#include <vector>

#include "core/bytes.h"
#include "core/limits.h"
#include "map/addbin.h"
#include "map/section.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

const char *read(std::string_view text, SectionRead &r) {
  std::int32_t offset = 0;
  if (const char *reason = parseAddBinEntry(text, offset))
    return reason;
  if (r.pass == MapPass::Insertion) {
    if (r.insert)
      r.insert(offset);
  } else if (offset < 0 || static_cast<std::uint64_t>(offset) >= kMaxImageSize) {
    return skip::kOffsetRange;
  }
  return nullptr;
}

// The reader takes the offset from behind the first "=", so the label must hold none.
std::string label(const std::string &pathUtf8) {
  std::string label = oneLine(utf8ToCp1251(pathUtf8));
  std::replace(label.begin(), label.end(), '=', '_');
  return label;
}

void write(std::string &out, const Firmware &fw, const Model &) {
  appendMapLine(out, "[AddBin]");
  const std::size_t inserted = std::min(fw.addBinPos.size(), fw.addBinPath.size());
  for (std::size_t i = 1; i < inserted; ++i)
    appendMapLine(out, label(fw.addBinPath[i]) + "=" +
                           hexUpper(static_cast<std::uint32_t>(fw.addBinPos[i])));
}

bool port(SectionPort &p) {
  p.hold(false);
  return true;
}

// The entries whose file was inserted, in order, matched to the inserted files so far; what
// is wrong with those files, found once.
struct Inserted {
  std::size_t matched = 0;
  std::optional<std::vector<InsertProblem>> problems;
};

// What is wrong with the file inserted for the entry (none when no file was inserted).
void check(SectionCheck &c) {
  std::int32_t offset = 0;
  if (parseAddBinEntry(c.text, offset))
    return;
  const Firmware &fw = c.image();
  auto &inserted = c.state<Inserted>();
  if (inserted.matched + 1 >= fw.addBinPos.size() || fw.addBinPos[inserted.matched + 1] != offset)
    return;
  ++inserted.matched;
  if (!inserted.problems)
    inserted.problems = insertedFileProblems(fw);
  for (const InsertProblem &problem : *inserted.problems)
    if (problem.index == inserted.matched)
      c.finding(problem.text);
}

} // namespace

extern const MapSectionRow kAddBinSection{
    .header = "[addbin]",
    .readOnOpening = true,
    .reportPlace = 6,
    .read = read,
    .write = write,
    .port = port,
    .check = check,
};

} // namespace tirvol
