#include <algorithm>

#include "core/files.h"
#include "map/loader.h"
#include "output/outputs.h"
#include "output/patch.h"

namespace tirvol {

namespace {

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

// A save never writes over what it reads: the image, the inserted files, the map. The first
// output may be the opened image itself when the save is over it (overOpened).
Outcome inputAmong(const Firmware &fw, const std::vector<std::string> &outputs,
                   const std::string &mapPath, bool overOpened) {
  std::vector<InputFile> inputs;
  for (std::size_t i = 1; i < fw.addBinPath.size(); ++i)
    inputs.push_back({fw.addBinPath[i], "вставленный в образ файл"});
  inputs.push_back({mapPath, "файл карты ресурсов"});
  if (overOpened)
    if (Outcome refusal = outputIsInput({outputs.front()}, inputs); !refusal)
      return refusal;
  inputs.insert(inputs.begin(), {fw.binPath, "открытый образ"});
  return outputIsInput(
      overOpened ? std::vector<std::string>(outputs.begin() + 1, outputs.end()) : outputs, inputs);
}

SaveOutcome ended(Status status, std::string text, std::string where = {}) {
  SaveOutcome outcome;
  outcome.status = status;
  outcome.text = std::move(text);
  outcome.where = std::move(where);
  return outcome;
}

// Writes the files as one: all of them or, on a failure, none.
SaveOutcome writeAll(const std::vector<FileToWrite> &files) {
  const FilesWritten w = writeFilesAtomic(files);
  if (!w.ok())
    return ended(Status::Failed, "Не удалось записать файл " + files.front().path + ".\n" + w.text,
                 files.front().path);
  SaveOutcome outcome;
  for (const auto &f : files)
    outcome.written.push_back(f.path);
  for (const auto &link : w.throughLinks)
    outcome.warnings.push_back("Записан файл, на который указывает ссылка: " + link);
  if (!w.kept.empty())
    outcome.keptOpened = w.kept.front();
  return outcome;
}

SaveOutcome writePatch(const Firmware &fw, const std::string &p,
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
  if (!compared)
    return ended(Status::Failed, "Не удалось прочитать файл прошивки " + fw.binPath + ".",
                 fw.binPath);
  const DiffResult &diff = *compared;
  // Nothing is written, and patches written earlier under these names stay as they are.
  if (diff.patch.empty())
    return ended(Status::Unchanged, "Изменений бина нет. Сохранение отменено");
  // The patch and its undo patch replace their old versions together or not at all.
  const Bytes patch = buildDif(diff.patch);
  const Bytes undo = buildDif(diff.undo);
  SaveOutcome outcome = writeAll({{p, patch}, {undoPathFor(p), undo}});
  if (outcome.ok())
    outcome.blocks = diff.patch.size();
  return outcome;
}

} // namespace

bool hasImageToSave(const Firmware &fw) {
  return !fw.bin.empty() && !fw.binPath.empty() && fileExists(fw.binPath);
}

SaveTargets saveTargets(const Firmware &fw, const std::string &target, const std::string &mapPath) {
  SaveTargets targets;
  if (!hasImageToSave(fw) || target.empty()) {
    targets.status = Status::Cancelled;
    return targets;
  }
  if (endsWithBin(target)) {
    for (const auto &part : wholeImageParts(fw, target))
      targets.outputs.push_back(part.path);
    // The whole image over the file it was opened from: the user's choice, as the question
    // about an existing file asks it. Split in parts, the image is not that file any more.
    targets.overOpened = targets.outputs.size() == 1 && sameFile(target, fw.binPath);
  } else {
    targets.outputs = {target, undoPathFor(target)};
  }
  // Split at inserted files that overlap, come out of order or lie over the firmware's data,
  // the parts would be empty or hold bytes of two files.
  if (endsWithBin(target) && fw.addBinPos.size() > 1) {
    const auto problems = insertedFileProblems(fw);
    if (!problems.empty()) {
      targets.status = Status::Refused;
      targets.text = "Образ не сохранить по частям: ";
      for (std::size_t i = 0; i < problems.size(); ++i)
        targets.text += (i ? "; " : "") + problems[i].text;
      targets.text += ". Ничего не записано; исправьте [addbin] карты.";
      targets.where = target;
      return targets;
    }
  }
  // Every file the save will write is known, and checked, before the first is written.
  if (Outcome refusal = inputAmong(fw, targets.outputs, mapPath, targets.overOpened); !refusal) {
    targets.status = Status::Refused;
    targets.text = std::move(refusal.text);
    targets.where = target;
  }
  return targets;
}

SaveOutcome saveDif(const Firmware &fw, const SaveTargets &targets,
                    const std::vector<ByteRange> *mayDiffer) {
  if (!targets.ok() || targets.outputs.empty()) {
    SaveOutcome outcome;
    static_cast<Outcome &>(outcome) = targets;
    if (outcome.ok())
      outcome.status = Status::Cancelled;
    return outcome;
  }
  const std::string &target = targets.outputs.front();
  if (targets.overOpened) {
    // The file replaced is kept beside it as NAME.bak, by a rename.
    std::vector<FileToWrite> whole = wholeImageParts(fw, target);
    whole.front().keepOld = true;
    return writeAll(whole);
  }
  if (endsWithBin(target))
    return writeAll(wholeImageParts(fw, target));
  return writePatch(fw, target, mayDiffer);
}

} // namespace tirvol
