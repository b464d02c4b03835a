// map-port OLD.bin OLD.mnu NEW.bin -o NEW.mnu: the old version's map carried to the new one.
#include <iostream>
#include <nlohmann/json.hpp>

#include "analysis/mapport.h"
#include "cli/Session.h"
#include "cli/commands.h"
#include "cli/inputs.h"
#include "cli/report.h"
#include "core/files.h"
#include "core/limits.h"
#include "text/cp1251.h"

namespace tirvol::cli {

namespace {

// Opens and confirms one image; mapPort runs it for OLD and then for NEW, and a code other than
// kDone ends the whole command.
int load(Session &s) {
  s.host.quiet = true; // the openings' own messages are not what is asked for
  if (int rc = s.open(); rc != kDone)
    return rc;
  return s.confirm();
}

void printReport(std::ostream &out, const MapPortResult &r) {
  for (const auto &line : portReportLines(r))
    out << line << '\n';
}

void reportJson(const MapPortResult &r, nlohmann::json &doc) {
  nlohmann::json counts = nlohmann::json::object();
  for (const auto &c : r.counts)
    counts[c.section] = {{"carried", c.carried()},
                         {"moved", c.moved},
                         {"unchanged", c.unchanged},
                         {"dropped", c.dropped}};
  nlohmann::json dropped = nlohmann::json::array();
  for (const auto &d : r.dropped)
    dropped.push_back({{"line", d.line}, {"reason", d.text}, {"text", cp1251ToUtf8(d.content)}});
  doc["counts"] = counts;
  doc["dropped"] = dropped;
}

int mapPort(const Options &o, Report &report) {
  const bool toStdout = o.output == "-";
  if (o.mapFile == "-") {
    std::cerr << "MAP: старая карта читается из файла (по ней открывается OLD), стандартный ввод "
                 "не подходит\n";
    return kUsage;
  }
  if (toStdout && o.json) {
    std::cerr << "-o - и --json вместе нельзя: стандартный вывод занят картой\n";
    return kUsage;
  }
  for (const std::string &input : {o.image, o.mapFile, o.newImage})
    if (!toStdout && (o.output == input || (fileExists(input) && sameFile(o.output, input)))) {
      std::cerr << o.output << ": это один из входных файлов, карта туда не пишется\n";
      return kRefused;
    }
  const auto map = readMapInput(o.mapFile);
  if (!map)
    return kFileError;
  Options oldOptions = o;
  oldOptions.map = o.mapFile;
  Session before(oldOptions);
  if (int rc = load(before); rc != kDone)
    return rc;
  // The new image has no map yet: none is looked for.
  Options newOptions = o;
  newOptions.image = o.newImage;
  newOptions.map = o.mapFile + ".нет";
  newOptions.inserts.clear();
  Session after(newOptions);
  after.editor->expectWholeImageReads(); // the port searches all of it
  if (int rc = load(after); rc != kDone)
    return rc;

  const std::string_view content(reinterpret_cast<const char *>(map->data()), map->size());
  const MapPortResult r = portMap(content, before.editor->fw, after.editor->fw);
  if (toStdout) {
    std::cout << r.text;
  } else {
    if (fileExists(o.output) && !o.force) {
      std::cerr << "Файл существует. Переписать? Нет\n";
      return kRefused;
    }
    const FilesWritten w = writeFileAtomic(o.output, asBytes(r.text));
    if (!w.ok()) {
      std::cerr << "Карта не записана: " << o.output << ": " << w.text << '\n';
      return kFileError;
    }
    report.written.push_back(o.output);
  }
  if (o.json)
    reportJson(r, report.doc);
  else if (!toStdout)
    printReport(std::cout, r);
  else if (!o.quiet) // beside the map on standard output, the report is a note: -q keeps it back
    printReport(std::cerr, r);
  return kDone;
}

} // namespace

int cmdMapPort(const Options &o) {
  Report report(o.json);
  return report.finish(mapPort(o, report));
}

} // namespace tirvol::cli
