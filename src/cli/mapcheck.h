#pragma once
// map-check's findings, told as "MAP:LINE: reason: text" lines or in the JSON document.

#include <string>
#include <vector>

#include "cli/Options.h"
#include "cli/report.h"
#include "map/loader.h"

namespace tirvol::cli {

// name: the map as the messages call it; field: the document's list ("skipped", "findings").
void reportFindings(const std::string &name, const std::vector<SkippedLine> &findings,
                    const char *field, Report &report);

// map-check MAP --image IMAGE: every entry checked against the image too.
int mapCheckImage(const Options &o, Report &report);

} // namespace tirvol::cli
