#include "output/outputs.h"

#include "core/files.h"

namespace tirvol {

Outcome outputIsInput(const std::vector<std::string> &outputs,
                      const std::vector<InputFile> &inputs) {
  for (const auto &out : outputs)
    for (const auto &in : inputs)
      if (sameFile(out, in.path))
        return Outcome::refused(
            "Нельзя записать " + out + ": это " + in.what + ". Выберите другое имя.", out);
  return Outcome::done();
}

} // namespace tirvol
