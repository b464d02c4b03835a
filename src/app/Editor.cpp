// The editor's construction, start-up and window caption. The sequences behind the events
// live beside this file by job: Editor_open.cpp (opening, languages), Editor_analysis.cpp
// (progress, analysis, map writing), Editor_save.cpp, Editor_edits.cpp (edits, drag and drop,
// undo) and Editor_hints.cpp (the status bar's hints).
#include "app/Editor.h"

#include "core/files.h"
#include "text/cp1251.h"

namespace tirvol {

std::string captionForPath(const std::string &path) {
  if (utf8Length(path) <= 30)
    return "TirvolX100 - " + path;
  // The first three characters, whole UTF-8 sequences.
  std::size_t end = 0;
  for (int chars = 0; chars < 3 && end < path.size(); ++chars) {
    ++end;
    while (end < path.size() && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80)
      ++end;
  }
  return "TirvolX100 - [" + path.substr(0, end) + " ... \\" + fileNameOf(path) + "]";
}

Editor::Editor(Host &host, std::string programDir) : host_(host) {
  model.programDir = std::move(programDir);
}

Editor::~Editor() {
  if (watched_ != nullptr)
    unwatchMapping(watched_);
}

void Editor::startUp(const std::optional<std::string> &path) {
  model.marks = Marks{};
  host_.redraw();
  host_.yieldEvents();
  openFirmware(path);
}

void Editor::setCaptionFor(const std::string &path) { form.caption = captionForPath(path); }

} // namespace tirvol
