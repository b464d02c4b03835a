#pragma once
// A fresh folder for the file layer's tests, removed afterwards.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ImageBuilder.h"

namespace tirvol::test {

struct Folder {
  Folder() : dir(tempDir("files")) {}
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Folder(const Folder &) = delete;
  Folder &operator=(const Folder &) = delete;
  [[nodiscard]] std::string path(const std::string &name) const { return dir + "/" + name; }
  // Names in the folder that start with a dot: what a write may leave behind.
  [[nodiscard]] std::vector<std::string> hidden() const {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().starts_with("."))
        names.push_back(e.path().filename().string());
    return names;
  }
  std::string dir;
};

inline std::vector<std::uint8_t> text(std::string_view s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

} // namespace tirvol::test
