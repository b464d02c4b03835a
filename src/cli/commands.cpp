/*
 * Runs the commands that show, analyse, save or check an image, and the one that makes a sample
 * image. Those working through the editor build a Session and take its steps in order: open,
 * confirm a language, then analysis and edits; a command may stop after an earlier step. Functions
 * taking a Report return an exit status and fill in its document, and their thin wrappers pass
 * that status to Report::finish. Session::finish replaces a kDone with the status a `save` line in
 * the edit script left behind.
 */
#include "cli/commands.h"

#include <algorithm>
#include <iostream>

#include "analysis/analysis.h"
#include "app/asking.h"
#include "cli/CliHost.h"
#include "cli/Session.h"
#include "cli/inputs.h"
#include "cli/mapcheck.h"
#include "cli/print.h"
#include "cli/report.h"
#include "core/files.h"
#include "core/limits.h"
#include "map/loader.h"
#include "sample/sample.h"
#include "text/cp1251.h"
#include "text/search.h"

namespace tirvol::cli {

namespace {

// Opening, confirmation, the full load, --analyse and --edits: what `tree`, `save` and
// `analyse` share.
int prepareTree(Session &s) {
  // The order matters: confirm looks the --lang position up in the list of the opened image, and
  // the edits work on what confirming loaded. The first status other than kDone ends the sequence.
  if (int rc = s.open(); rc != kDone)
    return rc;
  if (int rc = s.confirm(); rc != kDone)
    return rc;
  return s.analyseAndEdit();
}

} // namespace

// Stops after opening: no language is confirmed, and neither the analysis nor the edit script
// runs.
int cmdInfo(const Options &o) {
  Session s(o);
  if (int rc = s.open(); rc != kDone)
    return rc;
  if (o.json)
    printJson(infoJson(*s.editor, s.host));
  else
    std::cout << infoText(*s.editor, s.host);
  return kDone;
}

int cmdTexts(const Options &o) {
  Session s(o);
  if (int rc = s.open(); rc != kDone)
    return rc;
  if (int rc = s.confirm(); rc != kDone)
    return rc;
  if (!o.find.empty()) {
    const std::vector<std::int32_t> found = findTexts(s.editor->fw.texts, o.find);
    if (o.json)
      printJson(foundTextsJson(*s.editor, o.find, found));
    else
      std::cout << textsText(*s.editor, &found);
    // An empty result has already been printed by now, as an empty JSON or text listing; the
    // notice and kRefused let both a reader and a script tell it from a match.
    if (found.empty())
      s.host.notice("ни в одном тексте нет «" + o.find + "»");
    return found.empty() ? kRefused : kDone;
  }
  if (o.json)
    printJson(textsJson(*s.editor));
  else
    std::cout << textsText(*s.editor);
  return kDone;
}

int cmdTree(const Options &o) {
  Session s(o);
  const int rc = prepareTree(s);
  // Only a file error ends the command here. After another status, such as kUsage for a --lang
  // position past the end of the list, the tree is still printed, and finish passes that status on
  // unchanged.
  if (rc == kFileError)
    return rc;
  if (o.json)
    printTreeJson(std::cout, *s.editor, s.host);
  else
    printTreeText(std::cout, *s.editor);
  return s.finish(rc);
}

namespace {

int analyse(const Options &o, Report &report) {
  if (o.output == "-" && o.json) {
    std::cerr << "-o - и --json вместе нельзя: стандартный вывод занят картой\n";
    return kUsage;
  }
  // Session keeps a reference to the options it is given, so this copy must outlive it; being
  // declared before s, it is destroyed after it. The flag has to be set before construction,
  // because the constructor already acts on it.
  Options withAnalysis = o;
  withAnalysis.analyse = true;
  Session s(withAnalysis);
  if (int rc = prepareTree(s); rc != kDone)
    return rc;
  if (s.editor->form.analysisButton != AnalysisButton::WriteMap)
    return kRefused;     // the analysis found nothing to write, and said so
  if (o.output == "-") { // the map the writer would write, on standard output
    std::cout << mapText(s.editor->fw, s.editor->model);
    return s.finish(kDone);
  }
  // An image without a version gives the map no name: the window asks for one.
  const bool unnamed = o.output.empty() && s.editor->fw.binVersion.empty();
  // When unnamed is true, o.output is empty, and the host answers the map-name dialog with that
  // same empty string. No map is then written, which the next check reports as a missing -o.
  s.editor->writeFoundMap(o.output);
  const std::string &written = s.editor->lastMapWritten();
  if (written.empty() && unnamed) {
    std::cerr << "Версия образа не определена, имени карты взять неоткуда: укажите -o FILE\n";
    return kRefused;
  }
  // Reached with a name at hand, so an empty result means either a refused overwrite, which the
  // host recorded in declined, or a write that failed.
  if (written.empty())
    return s.host.declined ? kRefused : kFileError;
  report.written.push_back(written);
  if (const std::string &kept = s.editor->lastMapKept(); !kept.empty() && !o.quiet)
    std::cerr << "Прежняя карта сохранена как " << kept << '\n';
  if (!report.json)
    std::cout << shownPath(written) << '\n';
  return s.finish(kDone);
}

int save(const Options &o, Report &report) {
  if (o.output == "-") {
    std::cerr << "-o -: сохранение пишет патч вместе с патчем отмены (или образ частями), "
                 "в стандартный вывод его не записать\n";
    return kUsage;
  }
  Session s(o);
  if (int rc = prepareTree(s); rc != kDone)
    return rc;
  if (o.inside) {
    // Can only be checked after prepareTree, since it is the loaded map that decides whether the
    // option is available.
    if (!s.editor->model.insideEnabled) {
      std::cerr << "--inside: «Размещать меню внутри» недоступно: карта не задаёт [freemem]\n";
      return kUsage;
    }
    s.editor->model.insideChecked = true;
  }
  // Has to precede save(), as it applies to the next save made.
  s.editor->endWatchAtNextSave(); // the command's last look at the image file
  s.editor->save();
  const auto &outcome = s.editor->lastSave();
  // Recorded before the status checks, so the report names the files written even when the command
  // goes on to return a failure.
  report.written = outcome.written;
  report.doc["blocks"] = outcome.blocks;
  // Encoding is judged first: if it failed, the result is kRefused whatever the outcome of the
  // writing says.
  if (!s.editor->lastEncode().ok())
    return kRefused;
  if (outcome.status == Status::Failed)
    return kFileError;
  // A save that went well but wrote no file also ends as kRefused, so kDone means at least one
  // file was written.
  if (!outcome.ok() || s.host.declined || outcome.written.empty())
    return kRefused;
  if (!report.json) {
    for (const auto &path : outcome.written)
      std::cout << shownPath(path) << '\n';
    // Blocks are what a patch holds: a whole image written has none to count.
    if (outcome.blocks > 0)
      std::cout << "Блоков: " << outcome.blocks << '\n';
  }
  return s.finish(kDone);
}

int mapCheck(const Options &o, Report &report) {
  if (!o.image.empty())
    return mapCheckImage(o, report);
  const bool fromStdin = o.mapFile == "-";
  const std::string name = fromStdin ? kStdinName : o.mapFile;
  report.doc["map"] = o.mapFile;
  // Set before the map is read, so the document has the array even when reading fails.
  report.doc["skipped"] = nlohmann::json::array();
  if (const auto problem = inputProblem(o.mapFile)) {
    std::cerr << *problem << '\n';
    return kFileError;
  }
  const auto data = readMapInput(o.mapFile);
  if (!data)
    return kFileError;
  const auto skipped =
      checkMap(std::string_view(reinterpret_cast<const char *>(data->data()), data->size()), 0);
  reportFindings(name, skipped, "skipped", report);
  // A single skipped entry is enough for kRefused.
  return skipped.empty() ? kDone : kRefused;
}

} // namespace

int cmdAnalyse(const Options &o) {
  Report report(o.json);
  return report.finish(analyse(o, report));
}

int cmdSave(const Options &o) {
  Report report(o.json);
  return report.finish(save(o, report));
}

int cmdMapCheck(const Options &o) {
  Report report(o.json);
  return report.finish(mapCheck(o, report));
}

int cmdSample(const Options &o) {
  if (o.image == "-") {
    std::cerr << "-: образ пишется вместе со своей картой, в стандартный вывод его не записать\n";
    return kUsage;
  }
  if (o.size > kMaxImageSize) {
    std::cerr << "--size: не больше " << kMaxImageSizeText << '\n';
    return kUsage;
  }
  // The firmware's content is the same at every size; a larger size only grows the fill.
  const auto image =
      makeSampleImage(std::max<std::uint64_t>(o.size, kSampleDefaultSize), SampleVersion::First,
                      o.packed ? SampleTables::Packed : SampleTables::Roomy);
  // The map goes into the image's folder: for "out/a.bin" the slash is at 3 and dir is "out"; a
  // bare "a.bin" leaves dir empty.
  const auto slash = o.image.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : o.image.substr(0, slash);
  const std::string mapPath = joinPath(dir, sampleVersion() + ".mnu");
  const std::string map = makeSampleMap();
  // The rules of every write: an existing image or map (an edited image, a map edited by
  // hand) is replaced only with --force, both are asked about before either is written, and
  // both are written as one.
  CliHost host;
  host.force = o.force;
  host.errorsOnly = o.quiet;
  if (!overwriteAllowed(host, {o.image, mapPath}))
    return kRefused;
  const auto written = writeFilesAtomic({{o.image, image}, {mapPath, asBytes(map)}});
  if (!written.ok()) {
    std::cerr << written.text << '\n';
    return kFileError;
  }
  for (const auto &link : written.throughLinks)
    std::cerr << "Записан файл, на который указывает ссылка: " << link << '\n';
  std::cout << shownPath(o.image) << '\n' << shownPath(mapPath) << '\n';
  return kDone;
}

} // namespace tirvol::cli
