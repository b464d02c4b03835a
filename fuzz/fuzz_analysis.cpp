// The analysis on an arbitrary image (texts from the sample): menu discovery, the four key
// tables, the refill they lead to, then the map text written from the trees and read back by
// the map lint.

#include <cstddef>
#include <cstdint>

#include "FuzzHost.h"
#include "analysis/analysis.h"
#include "map/loader.h"
#include "support.h"
#include "text/cp1251.h"

using namespace tirvol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const auto &sample = fuzz::sampleFiles();
  Firmware fw;
  fw.bin.assign(data, data + size);
  fw.texts = sample.texts;
  fw.binVersion = "FUZZ";
  Model model;
  model.tMenu.addRoot("m", w1251("Меню и их пункты"));
  model.tMenu.addRoot("p", w1251("Прочие комманды"));
  model.tMenu.addRoot("f", w1251("Найденные ресурсы"));
  fuzz::FuzzHost host;
  findMenus(fw, model, [](float) {});
  if (findKeyTables(fw, model))
    loadMapBin(fw, model, MapPass::Refill);
  const std::string text = mapText(fw, model);
  (void)checkMap(text, static_cast<std::int32_t>(fw.texts.size()));
  return 0;
}
