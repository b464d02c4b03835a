#include <algorithm>
#include <sys/stat.h>

#include "core/files.h"
#include "output/patch.h"

namespace tirvol {

namespace {

constexpr char kWriteCaption[] = "Запись файла";

bool endsWithBin(const std::string &path) {
  return path.size() >= 3 && path.compare(path.size() - 3, 3, "bin") == 0;
}

// Writes one file whole or not at all; a failure is shown and recorded.
bool writeOne(Host &host, SaveOutcome &outcome, const std::string &path, ByteView data) {
  const WriteResult w = writeFileAtomic(path, data);
  if (!w.ok) {
    outcome.error = w.error;
    std::string text = "Не удалось записать файл " + path + ".\n" + w.error;
    for (std::size_t i = 0; i < outcome.written.size(); ++i)
      text += (i == 0 ? "\nУже записаны: " : ", ") + outcome.written[i];
    host.message(text, kWriteCaption, Icon::Critical);
    return false;
  }
  outcome.written.push_back(path);
  return true;
}

// The whole image, split at the inserted files: part i runs from the offset of insertion i
// to the next one, less the zero groups that pad the space in front of the next file.
void writeWholeImage(const Firmware &fw, Host &host, SaveOutcome &outcome, const std::string &p) {
  const ByteView bin(fw.bin);
  if (fw.addBinPos.size() <= 1) {
    writeOne(host, outcome, p, bin);
    return;
  }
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
    const auto part =
        bin.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    if (!writeOne(host, outcome, partPathFor(p, i), part))
      return;
  }
}

void writePatch(const Firmware &fw, Host &host, SaveOutcome &outcome, const std::string &p) {
  // The file on disk is compared where it lies (mapped), not copied; an empty file is
  // compared as no bytes.
  const auto mapped = MappedFile::open(fw.binPath);
  const auto size = fileSize(fw.binPath);
  if (!mapped && (!size || *size != 0)) {
    outcome.error = "не удалось прочитать " + fw.binPath;
    host.message("Не удалось прочитать файл прошивки " + fw.binPath + ".", kWriteCaption,
                 Icon::Critical);
    return;
  }
  const DiffResult diff = diffImages(mapped ? mapped->bytes() : ByteView(), fw.bin);
  if (diff.patch.empty()) {
    // Nothing is written, and patches written earlier under these names stay as they are.
    outcome.nothingChanged = true;
    host.message("Изменений бина нет. Сохранение отменено", "Сохранение Dif", Icon::Information);
    return;
  }
  // Each file replaces its old version only once it is complete, so a failed write leaves
  // the earlier patch and undo patch as they were.
  if (!writeOne(host, outcome, p, buildDif(diff.patch)))
    return;
  outcome.blocks = diff.patch.size();
  writeOne(host, outcome, undoPathFor(p), buildDif(diff.undo));
}

} // namespace

SaveOutcome saveDif(Firmware &fw, Host &host) {
  SaveOutcome outcome;
  if (fw.bin.empty() || fw.binPath.empty() || !fileExists(fw.binPath)) {
    outcome.cancelled = true;
    return outcome;
  }
  const bool inserted = fw.addBinPos.size() > 1;
  const std::string p = host.fileDialog(inserted ? "Прошивки|*.bin|Все файлы|*.*"
                                                 : "Патчи|*.dif|Прошивки|*.bin|Все файлы|*.*",
                                        "dif", false);
  if (p.empty()) {
    outcome.cancelled = true;
    return outcome;
  }
  if (fileExists(p) && !host.ask("Файл существует. Переписать?", kWriteCaption)) {
    outcome.cancelled = true;
    return outcome;
  }
  // Only a lower-case "bin" ending selects the whole image; any other name is a patch.
  if (endsWithBin(p))
    writeWholeImage(fw, host, outcome, p);
  else
    writePatch(fw, host, outcome, p);
  return outcome;
}

} // namespace tirvol
