#include "ImageBuilder.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace tirvol::test {

// Never shrinks. New bytes are zero whatever fill the constructor got: a 0x40-byte image of 0x11
// written at 0x50 has zeros from 0x40 to 0x4F.
void ImageBuilder::grow(std::size_t end) {
  if (bytes_.size() < end)
    bytes_.resize(end, 0);
}

ImageBuilder &ImageBuilder::bytes(std::size_t offset, std::initializer_list<int> values) {
  grow(offset + values.size());
  for (int v : values)
    bytes_[offset++] = static_cast<std::uint8_t>(v);
  return *this;
}

// Without terminate the byte after the text keeps its value, and the buffer is not extended for
// it.
ImageBuilder &ImageBuilder::text(std::size_t offset, std::string_view s, bool terminate) {
  grow(offset + s.size() + (terminate ? 1 : 0));
  for (char c : s)
    bytes_[offset++] = static_cast<std::uint8_t>(c);
  if (terminate)
    bytes_[offset] = 0;
  return *this;
}

// 0x00012345 is stored as 00 01 23 45. The casts are required because braces reject narrowing from
// unsigned to int; in be16 the operands are already promoted to int.
ImageBuilder &ImageBuilder::be32(std::size_t offset, std::uint32_t value) {
  return bytes(offset, {static_cast<int>(value >> 24), static_cast<int>((value >> 16) & 0xFF),
                        static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF)});
}

ImageBuilder &ImageBuilder::be16(std::size_t offset, std::uint16_t value) {
  return bytes(offset, {value >> 8, value & 0xFF});
}

ImageBuilder &ImageBuilder::fill(std::size_t offset, std::size_t count, std::uint8_t value) {
  grow(offset + count);
  for (std::size_t i = 0; i < count; ++i)
    bytes_[offset + i] = value;
  return *this;
}

// Takes at most 16 values, since only the sixteen bytes cleared here are sure to exist when the
// loop writes. {0xC8} gives C8 and fifteen zeros.
ImageBuilder &ImageBuilder::record(std::size_t offset, std::initializer_list<int> values) {
  fill(offset, 16, 0);
  std::size_t i = offset;
  for (int v : values)
    bytes_[i++] = static_cast<std::uint8_t>(v);
  return *this;
}

std::filesystem::path utf8Path(const std::string &utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Name(const std::filesystem::path &path) {
  const std::u8string name = path.u8string();
  return {name.begin(), name.end()};
}

void writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  std::ofstream out(utf8Path(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const std::string &path, std::string_view bytes) {
  std::ofstream out(utf8Path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readFile(const std::string &path) {
  // Read in one call: a byte at a time through stream iterators takes seconds for an image
  // in a build with the sanitizers.
  std::ifstream in(utf8Path(path), std::ios::binary | std::ios::ate);
  if (!in)
    return {};
  const auto size = static_cast<std::streamoff>(in.tellg());
  if (size <= 0) { // nothing, or a file whose length the system does not tell
    in.seekg(0);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char *>(data.data()), size);
  data.resize(static_cast<std::size_t>(in.gcount()));
  return data;
}

namespace {

// Every folder handed out, removed when the test program ends: each test runs as a program of
// its own, and images of several MiB left behind by thousands of runs fill the disk.
// TIRVOL_KEEP_TEMP=1 keeps them, to look at after a failure.
class TempDirs {
public:
  void add(std::filesystem::path dir) {
    const std::lock_guard lock(mutex_);
    dirs_.push_back(std::move(dir));
  }
  ~TempDirs() {
    if (std::getenv("TIRVOL_KEEP_TEMP"))
      return;
    for (const auto &dir : dirs_) {
      // The error_code form keeps a folder that cannot be removed from throwing out of the
      // destructor, and the loop goes on to the next.
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  }

private:
  std::mutex mutex_;
  std::vector<std::filesystem::path> dirs_;
};

TempDirs &tempDirs() {
  // Created on the first call and destroyed at normal program exit, which is when the folders are
  // removed.
  static TempDirs dirs;
  return dirs;
}

} // namespace

std::string tempDir(const std::string &name) {
  static std::atomic<int> counter{0};
  // Process numbers come round again (soon, on Windows): a folder a finished run could not
  // remove is skipped, never reused.
  for (;;) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tirvol-test-" + std::to_string(::getpid()) +
                                                  "-" + name + "-" + std::to_string(counter++));
    // create_directories returns false for a folder that already exists, and the next round tries
    // a new counter value. Other errors throw, so they cannot keep the loop running.
    if (std::filesystem::create_directories(dir)) {
      tempDirs().add(dir);
      return utf8Name(dir);
    }
  }
}

} // namespace tirvol::test
