// map-check MAP --image IMAGE: the map's lines the reader skips and its entries that do not
// hold for the image, each with its line number.
#include <iostream>

#include "analysis/imagecheck.h"
#include "cli/Session.h"
#include "cli/commands.h"
#include "cli/print.h"
#include "core/files.h"
#include "text/cp1251.h"

namespace tirvol::cli {

void printFindings(const std::string &map, const std::vector<SkippedLine> &findings, bool json) {
  if (json) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto &f : findings)
      list.push_back({{"line", f.line}, {"reason", f.reason}, {"text", cp1251ToUtf8(f.text)}});
    const nlohmann::json doc{{"map", map}, {"findings", list}};
    std::cout << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return;
  }
  for (const auto &f : findings)
    std::cout << f.line << ": " << f.reason << ": " << cp1251ToUtf8(f.text) << '\n';
}

int cmdMapCheckImage(const Options &o) {
  const auto data = readFileBytes(o.mapFile, kMaxMapSize);
  if (!data) {
    std::cerr << "Не удалось прочитать карту: " << o.mapFile << '\n';
    return kFileError;
  }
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
  printFindings(o.mapFile, findings, o.json);
  return findings.empty() ? kDone : kRefused;
}

} // namespace tirvol::cli
