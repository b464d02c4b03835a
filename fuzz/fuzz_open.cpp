// Opening an arbitrary file as a firmware image and confirming the default language: the
// version search, the map's insertion pass, the language table, the string resources, the
// texts of the language and the full load of the map (the sample's map lies in the program
// folder, so images that carry the sample's version load it).

#include <cstddef>
#include <cstdint>

#include "FuzzHost.h"
#include "app/Editor.h"
#include "support.h"

using namespace tirvol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const auto &sample = fuzz::sampleFiles(); // puts the sample's map in the folder
  (void)sample;
  const std::string path = fuzz::writeWorkFile("input.bin", data, size);
  fuzz::FuzzHost host;
  Editor editor(host, fuzz::workDir());
  editor.startUp(path);
  if (!editor.imageOpen())
    fuzz::fail("an existing file was not opened");
  if (editor.fw.bin.size() < size)
    fuzz::fail("the image lost bytes when it was opened");
  // A click on every listed language, then the double-click on the default one.
  for (const auto &entry : editor.form.languages)
    editor.chooseLanguage(entry.key);
  if (!editor.form.languages.empty())
    editor.chooseLanguage(editor.form.languages.front().key);
  editor.confirmLanguage();
  return 0;
}
