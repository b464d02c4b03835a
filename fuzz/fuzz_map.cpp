// An arbitrary resource map: the map author's lint (checkMap), then the map as the one of the
// sample image, through the insertion pass at opening and the full load with the key-menu
// refill after the language is confirmed.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzHost.h"
#include "app/Editor.h"
#include "map/loader.h"
#include "support.h"

using namespace tirvol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const auto &sample = fuzz::sampleFiles();
  const std::string_view content(reinterpret_cast<const char *>(data), size);
  (void)checkMap(content, 0);
  (void)checkMap(content, static_cast<std::int32_t>(sample.texts.size()));

  const std::string mapPath = fuzz::writeWorkFile("input.mnu", content);
  fuzz::FuzzHost host;
  Editor editor(host, fuzz::workDir());
  editor.model.mapPath = mapPath; // as `tirvol --map` gives it
  editor.startUp(sample.imagePath);
  editor.confirmLanguage();
  if (editor.fw.bin.size() < sample.image.size())
    fuzz::fail("the map's load shortened the image");
  return 0;
}
