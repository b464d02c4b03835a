#include "cli/inputs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "core/files.h"

namespace tirvol::cli {

namespace fs = std::filesystem;

std::optional<std::string> inputProblem(const std::string &path) {
  if (path == "-")
    return std::nullopt;
  std::error_code ec;
  if (fs::is_directory(path, ec))
    return path + ": это папка, а не файл";
  if (!fileExists(path))
    return "Файл не найден: " + path;
  return std::nullopt;
}

std::optional<Bytes> readStdin(std::uint64_t maxSize) {
  Bytes data;
  std::uint8_t buf[65536];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
    if (got < 0)
      return std::nullopt;
    if (got == 0)
      return data;
    if (data.size() + static_cast<std::size_t>(got) > maxSize)
      return std::nullopt;
    data.insert(data.end(), buf, buf + got);
  }
}

StdinCopy::~StdinCopy() {
  if (!path_.empty())
    removeFile(path_);
  if (!dir_.empty())
    ::rmdir(dir_.c_str());
}

std::optional<std::string> StdinCopy::make(std::uint64_t maxSize) {
  const auto data = readStdin(maxSize);
  if (!data) {
    std::cerr << "Не удалось прочитать образ: " << kStdinName << '\n';
    return std::nullopt;
  }
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "tirvol-stdin.XXXXXX").string();
  if (ec || !::mkdtemp(pattern.data())) {
    std::cerr << "Не удалось создать временную папку для стандартного ввода\n";
    return std::nullopt;
  }
  dir_ = pattern;
  const std::string path = dir_ + "/stdin.bin";
  const auto written = writeFileAtomic(path, *data);
  if (!written.ok) {
    std::cerr << written.error << '\n';
    return std::nullopt;
  }
  path_ = path;
  return path_;
}

} // namespace tirvol::cli
