#include "cli/commands.h"

#include <algorithm>
#include <iostream>

#include "analysis/analysis.h"
#include "cli/Session.h"
#include "cli/print.h"
#include "core/files.h"
#include "map/loader.h"
#include "sample/sample.h"
#include "text/cp1251.h"

namespace tirvol::cli {

namespace {

void printJson(const nlohmann::json &j) {
  std::cout << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// Opening, confirmation, the full load, --analyse and --edits: what `tree`, `save` and
// `analyse` share.
int prepareTree(Session &s) {
  if (int rc = s.open(); rc != kDone)
    return rc;
  if (int rc = s.confirm(); rc != kDone)
    return rc;
  return s.analyseAndEdit();
}

} // namespace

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
  if (o.json)
    printJson(textsJson(*s.editor));
  else
    std::cout << textsText(*s.editor);
  return kDone;
}

int cmdTree(const Options &o) {
  Session s(o);
  const int rc = prepareTree(s);
  if (rc == kFileError)
    return rc;
  if (o.json)
    printJson(treeJson(*s.editor, s.host));
  else
    std::cout << treeText(*s.editor);
  return s.finish(rc);
}

int cmdAnalyse(const Options &o) {
  Options withAnalysis = o;
  withAnalysis.analyse = true;
  Session s(withAnalysis);
  if (int rc = prepareTree(s); rc != kDone)
    return rc;
  s.editor->writeFoundMap(o.output);
  const std::string &written = s.editor->lastMapWritten();
  if (written.empty())
    return s.host.declined ? kRefused : kFileError;
  std::cout << written << '\n';
  return s.finish(kDone);
}

int cmdSave(const Options &o) {
  Session s(o);
  if (int rc = prepareTree(s); rc != kDone)
    return rc;
  if (o.inside) {
    if (!s.editor->model.insideEnabled) {
      std::cerr << "--inside: «Размещать меню внутри» недоступно: карта не задаёт [freemem]\n";
      return kUsage;
    }
    s.editor->model.insideChecked = true;
  }
  s.editor->save();
  const auto &outcome = s.editor->lastSave();
  // Edits the save could not carry: notes, not part of the window's messages.
  for (const std::string &why : s.editor->lastDropped())
    std::cerr << "tirvol: " << why << '\n';
  if (s.editor->lastEncode().refusal)
    return kRefused;
  if (!outcome.error.empty())
    return kFileError;
  if (outcome.nothingChanged || s.host.declined || outcome.written.empty())
    return kRefused;
  for (const auto &path : outcome.written)
    std::cout << path << '\n';
  std::cout << "Блоков: " << outcome.blocks << '\n';
  return s.finish(kDone);
}

int cmdMapCheck(const Options &o) {
  if (!o.image.empty())
    return cmdMapCheckImage(o);
  const auto data = readFileBytes(o.mapFile, 256ull * 1024 * 1024);
  if (!data) {
    std::cerr << "Не удалось прочитать карту: " << o.mapFile << '\n';
    return kFileError;
  }
  const auto skipped =
      checkMap(std::string_view(reinterpret_cast<const char *>(data->data()), data->size()), 0);
  printFindings(o.mapFile, skipped, o.json);
  return skipped.empty() ? kDone : kRefused;
}

int cmdSample(const Options &o) {
  if (o.size > 256ull * 1024 * 1024) {
    std::cerr << "--size: не больше 256 МБ\n";
    return kUsage;
  }
  // The firmware's content is the same at every size; a larger size only grows the fill.
  const auto image = makeSampleImage(std::max<std::uint64_t>(o.size, kSampleDefaultSize));
  const auto imageWrite = writeFileAtomic(o.image, image);
  if (!imageWrite.ok) {
    std::cerr << imageWrite.error << '\n';
    return kFileError;
  }
  const auto slash = o.image.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : o.image.substr(0, slash);
  const std::string mapPath = joinPath(dir, sampleVersion() + ".mnu");
  const std::string map = makeSampleMap();
  const auto mapWrite = writeFileAtomic(mapPath, asBytes(map));
  if (!mapWrite.ok) {
    std::cerr << mapWrite.error << '\n';
    return kFileError;
  }
  std::cout << o.image << '\n' << mapPath << '\n';
  return kDone;
}

} // namespace tirvol::cli
