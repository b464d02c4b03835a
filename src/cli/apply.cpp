#include <iostream>

#include "cli/commands.h"
#include "core/bytes.h"
#include "core/files.h"
#include "output/patch_apply.h"

namespace tirvol::cli {

namespace {
std::optional<std::vector<DifBlock>> readPatch(const std::string &path, int &rc) {
  const auto data = readFileBytes(path, kMaxPatchedSize * 2);
  if (!data) {
    std::cerr << "Не удалось прочитать патч: " << path << '\n';
    rc = kFileError;
    return std::nullopt;
  }
  auto parsed = parseDif(*data);
  if (!parsed.blocks) {
    std::cerr << "Патч " << path << " повреждён: " << parsed.error << '\n';
    rc = kRefused;
  }
  return std::move(parsed.blocks);
}
} // namespace

int cmdApply(const Options &o) {
  auto image = readFileBytes(o.image, kMaxPatchedSize);
  if (!image) {
    std::cerr << "Не удалось прочитать образ: " << o.image << '\n';
    return kFileError;
  }
  int rc = kDone;
  const auto blocks = readPatch(o.patch, rc);
  if (!blocks)
    return rc;
  const std::string undoPath = undoPathFor(o.patch);
  if (!o.noVerify && fileExists(undoPath)) {
    const auto undo = readPatch(undoPath, rc);
    if (!undo)
      return rc;
    if (const auto at = firstUndoMismatch(*image, *undo)) {
      std::cerr << "Образ не совпадает с исходным для этого патча: смещение 0x"
                << hexUpper(static_cast<std::uint32_t>(*at)) << '\n';
      return kRefused;
    }
  }
  const auto applied = applyBlocks(*image, *blocks);
  if (!applied.ok) {
    std::cerr << "Патч не применён: " << applied.error << '\n';
    return kRefused;
  }
  const auto written = writeFileAtomic(o.output, *image);
  if (!written.ok) {
    std::cerr << written.error << '\n';
    return kFileError;
  }
  std::cout << o.output << '\n' << "Блоков применено: " << applied.applied << '\n';
  return kDone;
}

} // namespace tirvol::cli
