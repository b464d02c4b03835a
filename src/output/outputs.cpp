/*
 * Compares planned output paths with the input files and asks through Host about replacing
 * existing outputs; both functions only check and write nothing themselves.
 */
#include "output/outputs.h"

#include "core/files.h"

namespace tirvol {

std::optional<std::string> outputIsInput(const std::vector<std::string> &outputs,
                                         const std::vector<InputFile> &inputs) {
  // The first clash ends the search, so the message names one output.
  for (const auto &out : outputs)
    for (const auto &in : inputs)
      if (sameFile(out, in.path))
        return "Нельзя записать " + out + ": это " + in.what + ". Выберите другое имя.";
  return std::nullopt;
}

bool overwriteAllowed(Host &host, const std::vector<std::string> &outputs) {
  constexpr char kOverwrite[] = "Файл существует. Переписать?";
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // A file that does not exist yet needs no question.
    if (!fileExists(outputs[i]))
      continue;
    const std::string text = i == 0 ? kOverwrite : outputs[i] + "\n" + kOverwrite;
    if (!host.ask(text, "Запись файла"))
      return false;
  }
  return true;
}

} // namespace tirvol
