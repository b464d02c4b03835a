#include "cli/inputs.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "core/files.h"
#include "core/limits.h"

namespace tirvol::cli {

std::optional<std::string> inputProblem(const std::string &path) {
  if (path == "-")
    return std::nullopt;
  if (Outcome file = checkRegularFile(path); !file)
    return std::move(file.text);
  return std::nullopt;
}

std::optional<std::string> stdinProblem(const std::string &command, const Options &o) {
  const bool pairedPatch = (command == "apply" && o.patch == "-") ||
                           (command == "combine" &&
                            std::find(o.patches.begin(), o.patches.end(), "-") != o.patches.end());
  if (pairedPatch)
    return command == "apply"
               ? "PATCH -: образ сверяется с патчем отмены, что лежит рядом с патчем, поэтому "
                 "патч читается из файла, а не из стандартного ввода"
               : "PATCHES -: патч отмены собирается из патчей отмены, что лежат рядом с "
                 "патчами, поэтому патчи читаются из файлов, а не из стандартного ввода";
  // Each input a command may read from standard input, named as the message says it.
  const bool diff = command == "diff", port = command == "map-port";
  const std::pair<const std::string &, const char *> inputs[] = {
      {o.image, diff   ? "образом A"
                : port ? "образом OLD"
                       : "образом"},
      {o.mapFile, "картой"},
      {o.imageB, "образом B"},
      {o.newImage, "образом NEW"},
      {o.patch, "патчем"},
      {o.edits, "сценарием правок"},
  };
  const char *first = nullptr;
  for (const auto &[value, name] : inputs) {
    if (value != "-")
      continue;
    if (first)
      return std::string("стандартный ввод не может быть и ") + first + ", и " + name;
    first = name;
  }
  return std::nullopt;
}

std::optional<Bytes> readStdin(std::uint64_t maxSize) { return readStandardInput(maxSize); }

std::optional<Bytes> readMapInput(const std::string &path) {
  const bool fromStdin = path == "-";
  auto data = fromStdin ? readStdin(kMaxMapSize) : readFileBytes(path, kMaxMapSize);
  if (!data)
    std::cerr << "Не удалось прочитать карту: " << (fromStdin ? kStdinName : path) << '\n';
  return data;
}

StdinCopy::~StdinCopy() {
  // Each member is empty until its step in make succeeded, so only what was really created is
  // removed, the file before its folder.
  if (!path_.empty())
    removeFile(path_);
  if (!dir_.empty())
    removeFolder(dir_);
}

std::optional<std::string> StdinCopy::make(std::uint64_t maxSize) {
  const auto data = readStdin(maxSize);
  if (!data) {
    std::cerr << "Не удалось прочитать образ: " << kStdinName << '\n';
    return std::nullopt;
  }
  const auto folder = makeTempFolder("tirvol-stdin");
  if (!folder) {
    std::cerr << "Не удалось создать временную папку для стандартного ввода\n";
    return std::nullopt;
  }
  dir_ = *folder;
  const std::string path = dir_ + "/stdin.bin";
  const auto written = writeFileAtomic(path, *data);
  if (!written.ok()) {
    std::cerr << written.text << '\n';
    return std::nullopt;
  }
  path_ = path;
  return path_;
}

} // namespace tirvol::cli
