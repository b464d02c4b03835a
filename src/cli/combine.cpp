#include <iostream>

#include "cli/commands.h"
#include "core/bytes.h"
#include "core/files.h"
#include "output/combine.h"
#include "output/patch_apply.h"

namespace tirvol::cli {

namespace {
int readDif(const std::string &path, std::vector<DifBlock> &out) {
  const auto data = readFileBytes(path, kMaxPatchedSize * 2);
  if (!data) {
    std::cerr << "Не удалось прочитать патч: " << path << '\n';
    return kFileError;
  }
  auto parsed = parseDif(*data);
  if (!parsed.blocks) {
    std::cerr << "Патч " << path << " повреждён: " << parsed.error << '\n';
    return kRefused;
  }
  out = std::move(*parsed.blocks);
  return kDone;
}
} // namespace

int cmdCombine(const Options &o) {
  std::vector<std::vector<DifBlock>> patches(o.patches.size());
  std::vector<std::optional<std::vector<DifBlock>>> undos(o.patches.size());
  for (std::size_t i = 0; i < o.patches.size(); ++i) {
    if (int rc = readDif(o.patches[i], patches[i]); rc != kDone)
      return rc;
    const std::string undoPath = undoPathFor(o.patches[i]);
    if (fileExists(undoPath)) {
      std::vector<DifBlock> undo;
      if (int rc = readDif(undoPath, undo); rc != kDone)
        return rc;
      undos[i] = std::move(undo);
    }
  }
  const auto combined = combinePatches(patches, undos);
  if (combined.conflict) {
    const auto &c = *combined.conflict;
    std::cerr << "Патчи " << o.patches[c.first] << " и " << o.patches[c.second]
              << " пишут разные байты по смещению 0x" << hexUpper(c.offset) << '\n';
    return kRefused;
  }
  if (!combined.error.empty()) {
    std::cerr << combined.error << '\n';
    return kRefused;
  }
  if (combined.patch.empty()) {
    std::cerr << "Патчи ничего не меняют\n";
    return kRefused;
  }
  const auto written = writeFileAtomic(o.output, buildDif(combined.patch));
  if (!written.ok) {
    std::cerr << written.error << '\n';
    return kFileError;
  }
  std::cout << o.output << '\n';
  if (!combined.undo.empty()) {
    const std::string undoPath = undoPathFor(o.output);
    const auto undoWritten = writeFileAtomic(undoPath, buildDif(combined.undo));
    if (!undoWritten.ok) {
      std::cerr << undoWritten.error << '\n';
      return kFileError;
    }
    std::cout << undoPath << '\n';
  }
  std::cout << "Блоков: " << combined.patch.size() << '\n';
  return kDone;
}

} // namespace tirvol::cli
