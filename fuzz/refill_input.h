#pragma once
// The key-menu refill driven by an arbitrary image, shared by the fuzz target and the test that
// replays its kept inputs. The first bytes of the image choose four key slots (a short image
// leaves a slot at its own field's offset, so it points into itself), bytes 16..23 two
// resource addresses, bit 0 of byte 24 the opcode pair of images without C8 open records.

#include <string>

#include "core/Firmware.h"
#include "core/bytes.h"
#include "map/loader.h"
#include "menus/Model.h"

namespace tirvol::fuzz {

inline void refillFromInput(const Firmware &fw, Model &model) {
  model.tMenu.addRoot("m", "m");
  model.tMenu.addRoot("p", "p");
  static const char *const kKeys[] = {"kвверх", "kc", "kвниз", "kл.софт"};
  for (int i = 0; i < 4; ++i)
    model.lmenu.addRoot(kKeys[i], kKeys[i] + 1, readBE32(fw.bin, i * 4).value_or(i * 4));
  for (int i = 0; i < 2; ++i)
    if (const auto a = readBE32(fw.bin, 16 + i * 4))
      model.tMenu.addChild(i == 0 ? "m" : "p", (i == 0 ? "m" : "p") + std::to_string(*a), "r", *a);
  if (const auto b = byteAt(fw.bin, 24); b && (*b & 1)) {
    model.marks.initMark = 0xC9;
    model.marks.titleMark = 0xA8;
  }
  refillKeyMenus(fw, model);
  // A second refill adds nothing new and must still terminate on cyclic menus.
  refillKeyMenus(fw, model);
}

} // namespace tirvol::fuzz
