#include <iostream>

#include "cli/CliHost.h"
#include "cli/commands.h"
#include "core/bytes.h"
#include "core/files.h"
#include "output/outputs.h"
#include "output/patch_apply.h"

namespace tirvol::cli {

namespace {
std::optional<std::vector<DifBlock>> readPatch(const std::string &path, int &rc) {
  if (const auto tooLarge = sizeOverLimit(path, kMaxPatchedSize * 2)) {
    std::cerr << "Патч " << path << " " << *tooLarge << '\n';
    rc = kFileError;
    return std::nullopt;
  }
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
  if (const auto tooLarge = sizeOverLimit(o.image, kMaxPatchedSize)) {
    std::cerr << "Образ " << o.image << " " << *tooLarge << '\n';
    return kFileError;
  }
  auto image = readFileBytes(o.image, kMaxPatchedSize);
  if (!image) {
    std::cerr << "Не удалось прочитать образ: " << o.image << '\n';
    return kFileError;
  }
  int rc = kDone;
  const auto blocks = readPatch(o.patch, rc);
  if (!blocks)
    return rc;
  if (blocks->empty()) {
    std::cerr << "Патч " << o.patch << " не содержит блоков: применять нечего\n";
    return kRefused;
  }
  const std::string undoPath = undoPathFor(o.patch);
  const bool withUndo = fileExists(undoPath);
  if (!o.noVerify && withUndo) {
    const auto undo = readPatch(undoPath, rc);
    if (!undo)
      return rc;
    if (const auto mismatch = pairMismatch(*blocks, *undo)) {
      std::cerr << "Патч отмены " << undoPath << " не от патча " << o.patch << ": " << *mismatch
                << '\n';
      return kRefused;
    }
    if (const auto at = firstUndoMismatch(*image, *undo)) {
      std::cerr << "Образ не совпадает с исходным для этого патча: смещение 0x"
                << hexUpper(static_cast<std::uint32_t>(*at)) << '\n';
      return kRefused;
    }
  }
  std::vector<InputFile> inputs{{o.image, "исходный образ"}, {o.patch, "применяемый патч"}};
  if (withUndo)
    inputs.push_back({undoPath, "патч отмены применяемого патча"});
  if (const auto refusal = outputIsInput({o.output}, inputs)) {
    std::cerr << *refusal << '\n';
    return kRefused;
  }
  CliHost host;
  host.force = o.force;
  host.errorsOnly = o.quiet;
  if (!overwriteAllowed(host, {o.output}))
    return kRefused;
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
  for (const auto &link : written.throughLinks)
    std::cerr << "Записан файл, на который указывает ссылка: " << link << '\n';
  std::cout << o.output << '\n' << "Блоков применено: " << applied.applied << '\n';
  return kDone;
}

} // namespace tirvol::cli
