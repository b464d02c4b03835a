#pragma once
// The editor with the sample image and its map opened and the language chosen, in a
// directory of its own: where the tests of the edits start.
#include <string>

#include "ImageBuilder.h"
#include "ScriptedHost.h"
#include "app/Editor.h"
#include "cli/edits.h"
#include "sample/sample.h"

namespace tirvol::test {

struct SampleEditor {
  explicit SampleEditor(const char *name) : dir(tempDir(name)), editor(host, dir) {
    writeFile(dir + "/s.bin", makeSampleImage());
    writeFile(dir + "/" + sampleVersion() + ".mnu", makeSampleMap());
    editor.startUp(dir + "/s.bin");
    editor.confirmLanguage();
  }
  // An edit script, run as tirvol runs it.
  void run(const std::string &script) { cli::runEditText(editor, script); }
  Node *node(const char *key) { return editor.model.lmenu.find(key); }
  std::string dir;
  ScriptedHost host;
  Editor editor;
};

} // namespace tirvol::test
