#include <iostream>

#include "app/asking.h"
#include "cli/CliHost.h"
#include "cli/commands.h"
#include "cli/inputs.h"
#include "cli/print.h"
#include "cli/report.h"
#include "core/bytes.h"
#include "core/files.h"
#include "core/limits.h"
#include "output/difread.h"
#include "output/outputs.h"
#include "output/patch_apply.h"

namespace tirvol::cli {

namespace {

// The patch's blocks; nothing (said on standard error, status in rc) when it cannot be had.
std::optional<std::vector<DifBlock>> readPatch(const std::string &path, int &rc) {
  PatchBlocks file = readDifFile(path);
  if (!file.ok()) {
    std::cerr << file.text << '\n';
    rc = file.status == Status::Failed ? kFileError : kRefused;
    return std::nullopt;
  }
  return std::move(file.blocks);
}

// The image to patch ("-": standard input), within the size every image may have.
std::optional<ImageBuffer> readImage(const std::string &path) {
  if (const auto problem = inputProblem(path)) {
    std::cerr << *problem << '\n';
    return std::nullopt;
  }
  if (path == "-") {
    auto data = readStdin(kMaxImageSize);
    if (!data) {
      std::cerr << "Не удалось прочитать образ: " << kStdinName << " (не больше " << kMaxImageSize
                << " байт)\n";
      return std::nullopt;
    }
    return ImageBuffer(std::move(*data));
  }
  if (const Outcome size = checkSizeLimit(path, kMaxImageSize); !size) {
    std::cerr << "Образ " << path << " " << size.text << '\n';
    return std::nullopt;
  }
  // Mapped: the patch copies only the pages it writes (a run ends on SIGBUS if the file is cut).
  auto data = mapFileBytes(path, kMaxImageSize);
  if (!data)
    std::cerr << "Не удалось прочитать образ: " << path << '\n';
  else
    enterMappedPages(*data); // all of it is written out
  return data;
}

int apply(const Options &o, Report &report) {
  if (o.output == "-") {
    std::cerr << "-o -: образ с патчем пишется только в файл\n";
    return kUsage;
  }
  auto image = readImage(o.image);
  if (!image)
    return kFileError;
  int rc = kDone;
  const auto blocks = readPatch(o.patch, rc);
  if (!blocks)
    return rc;
  if (blocks->empty()) {
    std::cerr << "Патч " << o.patch << " не содержит блоков: применять нечего\n";
    return kRefused;
  }
  const std::string undoPath = undoPathFor(o.patch);
  // An undo patch that is there but cannot be read as one (a folder, a FIFO, a link to a
  // device) leaves the image unchecked: that is refused, not passed over.
  const bool withUndo = pathKind(undoPath) != PathKind::Missing;
  if (!o.noVerify && withUndo) {
    const auto undo = readPatch(undoPath, rc);
    if (!undo) {
      if (rc == kFileError)
        std::cerr << "Патч отмены " << undoPath
                  << " не прочитать: образ не проверить, патч не применён (--no-verify "
                     "применяет его без проверки)\n";
      return rc;
    }
    if (const Outcome pair = checkUndoPair(*blocks, *undo); !pair) {
      std::cerr << "Патч отмены " << undoPath << " не от патча " << o.patch << ": " << pair.text
                << '\n';
      return kRefused;
    }
    if (const auto at = firstUndoMismatch(*image, *undo)) {
      std::cerr << "Образ не совпадает с исходным для этого патча: смещение 0x"
                << hexUpper(static_cast<std::uint32_t>(*at));
      if (*at >= image->size())
        std::cerr << " — образ короче исходного (" << image->size() << " байт): патч отмены "
                  << undoPath << " хранит байты исходного образа дальше";
      std::cerr << '\n';
      return kRefused;
    }
  }
  std::vector<InputFile> inputs{{o.patch, "применяемый патч"}};
  if (o.image != "-")
    inputs.push_back({o.image, "исходный образ"});
  if (withUndo)
    inputs.push_back({undoPath, "патч отмены применяемого патча"});
  if (const Outcome refusal = outputIsInput({o.output}, inputs); !refusal) {
    std::cerr << refusal.text << '\n';
    return kRefused;
  }
  CliHost host;
  host.force = o.force;
  host.errorsOnly = o.quiet;
  if (!overwriteAllowed(host, {o.output}))
    return kRefused;
  const BlocksApplied applied = applyBlocks(*image, *blocks);
  if (!applied.ok()) {
    std::cerr << "Патч " << o.patch << " не применён: " << applied.text << '\n';
    return kRefused;
  }
  const auto written = writeFileAtomic(o.output, *image);
  if (!written.ok()) {
    std::cerr << written.text << '\n';
    return kFileError;
  }
  for (const auto &link : written.throughLinks)
    std::cerr << "Записан файл, на который указывает ссылка: " << link << '\n';
  report.written.push_back(o.output);
  report.doc["blocks"] = applied.count;
  if (!report.json)
    std::cout << shownPath(o.output) << '\n' << "Блоков применено: " << applied.count << '\n';
  return kDone;
}

} // namespace

int cmdApply(const Options &o) {
  Report report(o.json);
  return report.finish(apply(o, report));
}

} // namespace tirvol::cli
