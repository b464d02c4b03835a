#pragma once
// The one buffer of an image. It behaves as a vector of bytes (the image grows when a save
// adds blocks past its end, and is cut back after it), held either on the heap or, for an
// image read from a file, as a private copy-on-write mapping of that file: then opening costs
// no copy of the bytes, and an edit copies only the pages it writes. Never copied implicitly:
// one image, one buffer.
//
// Where the system keeps a mapped file from being replaced, renamed, deleted or cut short for
// as long as it is mapped (Windows), the mapping pins its file: whatever is to replace or
// remove that file first moves the bytes to the heap (unpinFile), which lets the file go.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace tirvol {

class ImageBuffer {
public:
  using value_type = std::uint8_t;
  using iterator = std::uint8_t *;
  using const_iterator = const std::uint8_t *;

  ImageBuffer() = default;
  ImageBuffer(std::vector<std::uint8_t> bytes) : heap_(std::move(bytes)) {} // NOLINT: implicit
  ImageBuffer(std::initializer_list<std::uint8_t> bytes) : heap_(bytes) {}
  ImageBuffer(ImageBuffer &&other) noexcept;
  ImageBuffer &operator=(ImageBuffer &&other) noexcept;
  ImageBuffer &operator=(std::vector<std::uint8_t> bytes);
  ImageBuffer(const ImageBuffer &) = delete;
  ImageBuffer &operator=(const ImageBuffer &) = delete;
  ~ImageBuffer();

  // A mapping of `size` bytes at base within `reserved` bytes of address space that may be
  // written (growth past size stays inside); release gives the whole of it back. pins: the
  // system holds the mapped file in place while the mapping lasts.
  using Release = void (*)(std::uint8_t *base, std::size_t reserved);
  static ImageBuffer adopt(std::uint8_t *base, std::size_t size, std::size_t reserved,
                           Release release, bool pins = false);
  [[nodiscard]] bool mapped() const { return base_ != nullptr; }
  // Whether the file the bytes are mapped from can be neither replaced nor removed now.
  [[nodiscard]] bool pinsFile() const { return base_ != nullptr && pins_; }
  // The bytes copied to the heap and the mapping given back, when it pins its file: the file
  // may then be replaced, renamed or deleted. One copy of the image, made only then.
  void unpinFile();

  [[nodiscard]] std::size_t size() const { return base_ ? size_ : heap_.size(); }
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] std::uint8_t *data() { return base_ ? base_ : heap_.data(); }
  [[nodiscard]] const std::uint8_t *data() const { return base_ ? base_ : heap_.data(); }
  [[nodiscard]] iterator begin() { return data(); }
  [[nodiscard]] iterator end() { return data() + size(); }
  [[nodiscard]] const_iterator begin() const { return data(); }
  [[nodiscard]] const_iterator end() const { return data() + size(); }
  std::uint8_t &operator[](std::size_t i) { return data()[i]; }
  const std::uint8_t &operator[](std::size_t i) const { return data()[i]; }
  operator std::span<const std::uint8_t>() const { return {data(), size()}; } // NOLINT
  operator std::span<std::uint8_t>() { return {data(), size()}; }             // NOLINT

  // As the vector's: new bytes take value.
  void resize(std::size_t n, std::uint8_t value = 0);
  void clear() { resize(0); }
  void push_back(std::uint8_t value) { resize(size() + 1, value); }
  template <class It> void assign(It first, It last) {
    *this = std::vector<std::uint8_t>(first, last);
  }
  void assign(std::size_t n, std::uint8_t value) { *this = std::vector<std::uint8_t>(n, value); }
  // A copy of the bytes, where one is really meant.
  [[nodiscard]] std::vector<std::uint8_t> copy() const { return {begin(), end()}; }

  friend bool operator==(const ImageBuffer &a, const ImageBuffer &b);
  friend bool operator==(const ImageBuffer &a, const std::vector<std::uint8_t> &b);

private:
  void release();
  std::vector<std::uint8_t> heap_;
  std::uint8_t *base_ = nullptr;
  std::size_t size_ = 0;
  std::size_t reserved_ = 0;
  Release release_ = nullptr;
  bool pins_ = false;
};

} // namespace tirvol
