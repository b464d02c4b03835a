/*
 * Merges several patches into one and, when the combination yields undo blocks, writes a matching
 * undo patch beside it. Each input is read together with the undo patch found under its derived
 * name, and such a pair has to belong together. Reading, combining, the check of outputs against
 * inputs and the overwrite question all come before the single write, so a refusal at any of them
 * leaves the disk as it was.
 */
#include <iostream>

#include "app/asking.h"
#include "cli/CliHost.h"
#include "cli/commands.h"
#include "cli/print.h"
#include "cli/report.h"
#include "core/bytes.h"
#include "core/files.h"
#include "output/combine.h"
#include "output/difread.h"
#include "output/outputs.h"
#include "output/patch_apply.h"

namespace tirvol::cli {

namespace {

// Fills out only on success. A Failed status becomes kFileError; any other failure to read the
// patch counts as kRefused.
int readDif(const std::string &path, std::vector<DifBlock> &out) {
  PatchBlocks file = readDifFile(path);
  if (!file.ok()) {
    std::cerr << file.text << '\n';
    return file.status == Status::Failed ? kFileError : kRefused;
  }
  out = std::move(file.blocks);
  return kDone;
}

int combine(const Options &o, Report &report) {
  if (o.output == "-") {
    std::cerr << "-o -: объединённый патч пишется вместе с патчем отмены, в стандартный вывод его "
                 "не записать\n";
    return kUsage;
  }
  std::vector<std::vector<DifBlock>> patches(o.patches.size());
  // Runs parallel to patches: undos[i] belongs to patches[i]. An empty optional means there is no
  // undo file, which differs from an undo patch that was read and holds no blocks.
  std::vector<std::optional<std::vector<DifBlock>>> undos(o.patches.size());
  for (std::size_t i = 0; i < o.patches.size(); ++i) {
    if (int rc = readDif(o.patches[i], patches[i]); rc != kDone)
      return rc;
    const std::string undoPath = undoPathFor(o.patches[i]);
    if (pathKind(undoPath) != PathKind::Missing) { // there: it must be read as one
      std::vector<DifBlock> undo;
      if (int rc = readDif(undoPath, undo); rc != kDone)
        return rc;
      if (const Outcome pair = checkUndoPair(patches[i], undo); !pair) {
        std::cerr << "Патч отмены " << undoPath << " не от патча " << o.patches[i] << ": "
                  << pair.text << '\n';
        return kRefused;
      }
      undos[i] = std::move(undo);
    }
  }
  const CombinedPatch combined = combinePatches(patches, undos, o.patches);
  if (!combined.ok()) {
    std::cerr << combined.text << '\n';
    return kRefused;
  }
  if (combined.patch.empty()) {
    std::cerr << "Патчи ничего не меняют\n";
    return kRefused;
  }
  // The combined patch and its undo patch are checked, and then written, as one.
  std::vector<std::string> outputs{o.output};
  if (!combined.undo.empty())
    outputs.push_back(undoPathFor(o.output));
  std::vector<InputFile> inputs;
  for (std::size_t i = 0; i < o.patches.size(); ++i) {
    inputs.push_back({o.patches[i], "один из объединяемых патчей"});
    // Listed without looking whether the file exists, so the derived name is put to the check for
    // every patch.
    inputs.push_back({undoPathFor(o.patches[i]), "патч отмены одного из объединяемых патчей"});
  }
  if (const Outcome refusal = outputIsInput(outputs, inputs); !refusal) {
    std::cerr << refusal.text << '\n';
    return kRefused;
  }
  CliHost host;
  host.force = o.force;
  host.errorsOnly = o.quiet;
  if (!overwriteAllowed(host, outputs))
    return kRefused;
  const Bytes patch = buildDif(combined.patch);
  const Bytes undo = buildDif(combined.undo);
  std::vector<FileToWrite> files{{o.output, patch}};
  // The second name was added above exactly when combined.undo has blocks, so outputs[1] exists
  // here and an empty undo patch is not written.
  if (outputs.size() > 1)
    files.push_back({outputs[1], undo});
  const auto written = writeFilesAtomic(files);
  if (!written.ok()) {
    std::cerr << written.text << '\n';
    return kFileError;
  }
  for (const auto &link : written.throughLinks)
    std::cerr << "Записан файл, на который указывает ссылка: " << link << '\n';
  report.written = outputs;
  // Counts the blocks of the combined patch alone, not those of its undo patch.
  report.doc["blocks"] = combined.patch.size();
  if (!report.json) {
    for (const auto &path : outputs)
      std::cout << shownPath(path) << '\n';
    std::cout << "Блоков: " << combined.patch.size() << '\n';
  }
  return kDone;
}

} // namespace

int cmdCombine(const Options &o) {
  Report report(o.json);
  return report.finish(combine(o, report));
}

} // namespace tirvol::cli
