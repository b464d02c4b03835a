#include "app/asking.h"

#include "core/files.h"

namespace tirvol {

namespace {

constexpr char kWriteCaption[] = "Запись файла";

} // namespace

bool overwriteAllowed(Host &host, const std::vector<std::string> &outputs) {
  constexpr char kOverwrite[] = "Файл существует. Переписать?";
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!fileExists(outputs[i]))
      continue;
    if (!host.ask(outputs[i] + "\n" + kOverwrite, kWriteCaption))
      return false;
  }
  return true;
}

SaveOutcome saveAsking(Firmware &fw, Host &host, const std::optional<std::string> &target,
                       const std::string &mapPath, const std::vector<ByteRange> *mayDiffer) {
  SaveOutcome cancelled;
  cancelled.status = Status::Cancelled;
  if (!hasImageToSave(fw))
    return cancelled;
  std::string path;
  if (target) {
    path = *target;
  } else {
    // Never the opened image's own name: the save does not write over its input. With files
    // inserted, only the whole image can be saved.
    const std::string stem = fileStemOf(fw.binPath);
    path = fw.addBinPos.size() > 1
               ? host.fileDialog(FilePurpose::SaveImage, stem.empty() ? "" : stem + "_new.bin")
               : host.fileDialog(FilePurpose::SavePatch, stem.empty() ? "" : stem + ".dif");
  }
  if (path.empty())
    return cancelled;
  const SaveTargets targets = saveTargets(fw, path, mapPath);
  if (targets.status == Status::Refused) {
    host.message(targets.text, kWriteCaption, Icon::Critical);
  } else if (targets.ok() && !overwriteAllowed(host, targets.outputs)) {
    return cancelled;
  }
  // The whole image over the file it was opened from: where the image's mapping holds that
  // file in place (Windows), its bytes move to the heap first, or the file could not be
  // replaced.
  if (targets.ok() && targets.overOpened)
    fw.bin.unpinFile();
  SaveOutcome outcome = saveDif(fw, targets, mayDiffer);
  if (outcome.status == Status::Failed)
    host.message(outcome.text, kWriteCaption, Icon::Critical);
  else if (outcome.status == Status::Unchanged)
    host.message(outcome.text, "Сохранение Dif", Icon::Information);
  for (const std::string &warning : outcome.warnings)
    host.message(warning, kWriteCaption, Icon::Information);
  return outcome;
}

MapWritten writeMapText(Firmware &fw, Model &model, Host &host, const std::string &text,
                        const std::string &targetOverride) {
  MapWritten cancelled;
  cancelled.status = Status::Cancelled;
  std::string path = targetOverride;
  if (path.empty()) {
    if (auto target = mapTarget(fw, model)) {
      path = std::move(*target);
    } else {
      const std::string stem = fileStemOf(fw.binPath);
      path = host.fileDialog(FilePurpose::WriteMap, stem.empty() ? "" : stem + ".mnu");
      if (path.empty())
        return cancelled;
      adoptChosenMap(fw, model, path);
    }
  }
  if (!overwriteAllowed(host, {path}))
    return cancelled;
  MapWritten written = writeMapFile(path, text);
  if (written.status == Status::Failed)
    host.message(written.text, kWriteCaption, Icon::Warning);
  return written;
}

MapWritten writeMap(Firmware &fw, Model &model, Host &host, const std::string &targetOverride) {
  return writeMapText(fw, model, host, mapText(fw, model), targetOverride);
}

} // namespace tirvol
