#pragma once
// Builds small images in memory for tests: bytes, big-endian numbers and 16-byte records at
// chosen offsets, the rest filled with one byte value.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tirvol::test {

class ImageBuilder {
public:
  explicit ImageBuilder(std::size_t size, std::uint8_t fill = 0) : bytes_(size, fill) {}

  ImageBuilder &bytes(std::size_t offset, std::initializer_list<int> values);
  ImageBuilder &text(std::size_t offset, std::string_view s, bool terminate = true);
  ImageBuilder &be32(std::size_t offset, std::uint32_t value);
  ImageBuilder &be16(std::size_t offset, std::uint16_t value);
  ImageBuilder &fill(std::size_t offset, std::size_t count, std::uint8_t value);
  // A 16-byte record: opcode, byte 1, then the given bytes from byte 2 on; zeros elsewhere.
  ImageBuilder &record(std::size_t offset, std::initializer_list<int> values);

  [[nodiscard]] const std::vector<std::uint8_t> &data() const { return bytes_; }
  [[nodiscard]] std::vector<std::uint8_t> build() const { return bytes_; }

private:
  void grow(std::size_t end);
  std::vector<std::uint8_t> bytes_;
};

// Paths are UTF-8 in the tests as in the program; on Windows the narrow std::filesystem and
// fstream names are the ANSI code page's, so every path goes through these two.
[[nodiscard]] std::filesystem::path utf8Path(const std::string &utf8);
[[nodiscard]] std::string utf8Name(const std::filesystem::path &path);

// Writes bytes to a file (creating directories is the caller's business).
void writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes);
void writeFile(const std::string &path, std::string_view bytes);
[[nodiscard]] std::vector<std::uint8_t> readFile(const std::string &path);
// A fresh empty directory under the system's temp dir, unique per call.
[[nodiscard]] std::string tempDir(const std::string &name);

} // namespace tirvol::test
