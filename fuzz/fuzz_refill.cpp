// The key-menu refill on an arbitrary image. The first bytes of the input choose the key
// slots, two resource addresses and the opcode set; the whole input is the image, so the
// slots point anywhere in it, past its end or at themselves.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/bytes.h"
#include "map/loader.h"
#include "support.h"

using namespace tirvol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const auto &sample = fuzz::sampleFiles();
  Firmware fw;
  fw.bin.assign(data, data + size);
  fw.texts = sample.texts;
  Model model;
  model.tMenu.addRoot("m", "m");
  model.tMenu.addRoot("p", "p");

  // Four slots, each taken from a 4-byte field of the input; a short input leaves the slot at
  // its field's own offset, which makes the slot point into itself.
  static const char *const kKeys[] = {"kвверх", "kc", "kвниз", "kл.софт"};
  for (int i = 0; i < 4; ++i) {
    const std::int32_t slot = readBE32(fw.bin, i * 4).value_or(i * 4);
    model.lmenu.addRoot(kKeys[i], kKeys[i] + 1, slot);
  }
  // Resources whose addresses the slots may name: read from bytes 16..23.
  for (int i = 0; i < 2; ++i)
    if (const auto a = readBE32(fw.bin, 16 + i * 4))
      model.tMenu.addChild(i == 0 ? "m" : "p", (i == 0 ? "m" : "p") + std::to_string(*a), "r", *a);
  // Byte 24 switches to the opcode pair of images without C8 open records.
  if (const auto b = byteAt(fw.bin, 24); b && (*b & 1)) {
    model.marks.initMark = 0xC9;
    model.marks.titleMark = 0xA8;
  }
  refillKeyMenus(fw, model);
  // A second refill adds nothing new and must still terminate on cyclic menus.
  refillKeyMenus(fw, model);
  return 0;
}
