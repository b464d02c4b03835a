#include <algorithm>

#include "core/files.h"
#include "output/outputs.h"
#include "output/patch.h"

namespace tirvol {

namespace {

constexpr char kWriteCaption[] = "Запись файла";

bool endsWithBin(const std::string &path) {
  return path.size() >= 3 && path.compare(path.size() - 3, 3, "bin") == 0;
}

// The whole image, split at the inserted files: part i runs from the offset of insertion i
// to the next one, less the zero groups that pad the space in front of the next file.
std::vector<FileToWrite> wholeImageParts(const Firmware &fw, const std::string &p) {
  const ByteView bin(fw.bin);
  if (fw.addBinPos.size() <= 1)
    return {{p, bin}};
  std::vector<FileToWrite> parts;
  const auto size = static_cast<std::int64_t>(bin.size());
  auto clampOffset = [size](std::int64_t v) { return std::clamp<std::int64_t>(v, 0, size); };
  for (std::size_t i = 0; i < fw.addBinPos.size(); ++i) {
    const std::int64_t start = i == 0 ? 0 : clampOffset(fw.addBinPos[i]);
    std::int64_t end = size;
    if (i + 1 < fw.addBinPos.size()) {
      end = std::max(start, clampOffset(fw.addBinPos[i + 1]));
      while (end - 16 >= start &&
             std::all_of(bin.begin() + end - 16, bin.begin() + end, [](auto b) { return b == 0; }))
        end -= 16;
    }
    parts.push_back({partPathFor(p, i), bin.subspan(static_cast<std::size_t>(start),
                                                    static_cast<std::size_t>(end - start))});
  }
  return parts;
}

// A save never writes over what it reads: the image, the inserted files, the map.
bool refusesInputs(const Firmware &fw, Host &host, const std::vector<std::string> &outputs,
                   const std::string &mapPath) {
  std::vector<InputFile> inputs{{fw.binPath, "открытый образ"}};
  for (std::size_t i = 1; i < fw.addBinPath.size(); ++i)
    inputs.push_back({fw.addBinPath[i], "вставленный в образ файл"});
  inputs.push_back({mapPath, "файл карты ресурсов"});
  const auto refusal = outputIsInput(outputs, inputs);
  if (refusal)
    host.message(*refusal, kWriteCaption, Icon::Critical);
  return refusal.has_value();
}

// Writes the files as one: all of them or, on a failure, none. A failure is shown and
// recorded.
void writeAll(Host &host, SaveOutcome &outcome, const std::vector<FileToWrite> &files) {
  const WriteResult w = writeFilesAtomic(files);
  if (!w.ok) {
    outcome.error = w.error;
    host.message("Не удалось записать файл " + files.front().path + ".\n" + w.error, kWriteCaption,
                 Icon::Critical);
    return;
  }
  for (const auto &f : files)
    outcome.written.push_back(f.path);
  for (const auto &link : w.throughLinks)
    host.message("Записан файл, на который указывает ссылка: " + link, kWriteCaption,
                 Icon::Information);
}

void writePatch(const Firmware &fw, Host &host, SaveOutcome &outcome, const std::string &p,
                const std::vector<ByteRange> *mayDiffer) {
  // The file on disk is read a piece at a time while it is compared, never held whole beside
  // the image; an empty file is compared as no bytes.
  const auto file = FilePieces::open(fw.binPath);
  const auto compared = file ? diffImagesInPieces(
                                   file->size(),
                                   [&file](std::uint64_t at, std::span<std::uint8_t> into) {
                                     return file->read(at, into);
                                   },
                                   fw.bin, mayDiffer)
                             : std::nullopt;
  if (!compared) {
    outcome.error = "не удалось прочитать " + fw.binPath;
    host.message("Не удалось прочитать файл прошивки " + fw.binPath + ".", kWriteCaption,
                 Icon::Critical);
    return;
  }
  const DiffResult &diff = *compared;
  if (diff.patch.empty()) {
    // Nothing is written, and patches written earlier under these names stay as they are.
    outcome.nothingChanged = true;
    host.message("Изменений бина нет. Сохранение отменено", "Сохранение Dif", Icon::Information);
    return;
  }
  // The patch and its undo patch replace their old versions together or not at all.
  const Bytes patch = buildDif(diff.patch);
  const Bytes undo = buildDif(diff.undo);
  writeAll(host, outcome, {{p, patch}, {undoPathFor(p), undo}});
  if (outcome.error.empty())
    outcome.blocks = diff.patch.size();
}

} // namespace

SaveOutcome saveDif(Firmware &fw, Host &host, const std::string &mapPath,
                    const std::vector<ByteRange> *mayDiffer) {
  SaveOutcome outcome;
  if (fw.bin.empty() || fw.binPath.empty() || !fileExists(fw.binPath)) {
    outcome.cancelled = true;
    return outcome;
  }
  const bool inserted = fw.addBinPos.size() > 1;
  // Never the opened image's own name: the save does not write over its input.
  const std::string stem = fileStemOf(fw.binPath);
  const std::string p =
      inserted ? host.fileDialog(FilePurpose::SaveImage, stem.empty() ? "" : stem + "_new.bin")
               : host.fileDialog(FilePurpose::SavePatch, stem.empty() ? "" : stem + ".dif");
  if (p.empty()) {
    outcome.cancelled = true;
    return outcome;
  }
  // Only a lower-case "bin" ending selects the whole image; any other name is a patch.
  // Every file the save will write is known, and checked, before the first is written.
  const bool whole = endsWithBin(p);
  std::vector<FileToWrite> parts;
  std::vector<std::string> outputs;
  if (whole) {
    parts = wholeImageParts(fw, p);
    for (const auto &part : parts)
      outputs.push_back(part.path);
  } else {
    outputs = {p, undoPathFor(p)};
  }
  if (refusesInputs(fw, host, outputs, mapPath) || !overwriteAllowed(host, outputs)) {
    outcome.cancelled = true;
    return outcome;
  }
  if (whole)
    writeAll(host, outcome, parts);
  else
    writePatch(fw, host, outcome, p, mayDiffer);
  return outcome;
}

} // namespace tirvol
