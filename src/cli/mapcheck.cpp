// map-check MAP --image IMAGE: the map's lines the reader skips and its entries that do not
// hold for the image, each with its line number.
#include "cli/mapcheck.h"

#include <iostream>

#include "analysis/imagecheck.h"
#include "cli/Session.h"
#include "cli/inputs.h"
#include "core/files.h"
#include "text/cp1251.h"

namespace tirvol::cli {

void reportFindings(const std::string &name, const std::vector<SkippedLine> &findings,
                    const char *field, Report &report) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto &f : findings) {
    const std::string text = cp1251ToUtf8(f.content);
    list.push_back({{"line", f.line}, {"reason", f.text}, {"text", text}});
    if (!report.json)
      std::cout << name << ':' << f.line << ": " << f.text << ": " << text << '\n';
  }
  report.doc[field] = list;
}

int mapCheckImage(const Options &o, Report &report) {
  report.doc["map"] = o.mapFile;
  report.doc["findings"] = nlohmann::json::array();
  if (o.mapFile == "-") {
    std::cerr << "--image: карта читается из файла, стандартный ввод не подходит\n";
    return kUsage;
  }
  if (const auto problem = inputProblem(o.mapFile)) {
    std::cerr << *problem << '\n';
    return kFileError;
  }
  const auto data = readMapInput(o.mapFile);
  if (!data)
    return kFileError;
  // The image is opened as the window opens it with this map: its [addbin] files, if any,
  // are inserted from --insert.
  Options opening = o;
  opening.map = o.mapFile;
  Session s(opening);
  s.host.quiet = true;
  if (int rc = s.open(); rc != kDone)
    return rc;
  // Text numbers are those of the language --lang names (or the opening default).
  if (int rc = s.confirm(); rc != kDone)
    return rc;
  Firmware &fw = s.editor->fw;
  const std::string_view content(reinterpret_cast<const char *>(data->data()), data->size());
  const auto findings = checkMapAgainstImage(content, fw);
  reportFindings(o.mapFile, findings, "findings", report);
  return findings.empty() ? kDone : kRefused;
}

} // namespace tirvol::cli
