// The key-menu refill on an arbitrary image. The first bytes of the input choose the key
// slots, two resource addresses and the opcode set; the whole input is the image, so the
// slots point anywhere in it, past its end or at themselves.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/bytes.h"
#include "refill_input.h"
#include "support.h"

using namespace tirvol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const auto &sample = fuzz::sampleFiles();
  Firmware fw;
  fw.bin.assign(data, data + size);
  fw.texts = sample.texts;
  Model model;
  fuzz::refillFromInput(fw, model);
  return 0;
}
