#include "core/ImageBuffer.h"

#include <cstring>
#include <utility>

namespace tirvol {

ImageBuffer::ImageBuffer(ImageBuffer &&other) noexcept
    : heap_(std::move(other.heap_)), base_(std::exchange(other.base_, nullptr)),
      size_(std::exchange(other.size_, 0)), reserved_(std::exchange(other.reserved_, 0)),
      release_(std::exchange(other.release_, nullptr)), pins_(std::exchange(other.pins_, false)) {}

ImageBuffer &ImageBuffer::operator=(ImageBuffer &&other) noexcept {
  if (this != &other) {
    release();
    heap_ = std::move(other.heap_);
    base_ = std::exchange(other.base_, nullptr);
    size_ = std::exchange(other.size_, 0);
    reserved_ = std::exchange(other.reserved_, 0);
    release_ = std::exchange(other.release_, nullptr);
    pins_ = std::exchange(other.pins_, false);
  }
  return *this;
}

ImageBuffer &ImageBuffer::operator=(std::vector<std::uint8_t> bytes) {
  // Clearing base_ is also what makes size() and data() read from heap_ again.
  release();
  heap_ = std::move(bytes);
  return *this;
}

ImageBuffer::~ImageBuffer() { release(); }

ImageBuffer ImageBuffer::adopt(std::uint8_t *base, std::size_t size, std::size_t reserved,
                               Release release, bool pins) {
  ImageBuffer b;
  b.base_ = base;
  b.size_ = size;
  b.reserved_ = reserved;
  b.release_ = release;
  b.pins_ = pins;
  return b;
}

void ImageBuffer::unpinFile() {
  if (pinsFile())
    *this = copy();
}

void ImageBuffer::release() {
  if (base_ && release_)
    release_(base_, reserved_);
  base_ = nullptr;
  size_ = 0;
  reserved_ = 0;
  release_ = nullptr;
  pins_ = false;
}

// A mapping that shrinks stays a mapping, even at size 0. For example, 100 bytes cut to 80 and
// grown to 90 have bytes 80 to 89 set to value. Growth past reserved_ moves the data, so pointers
// and iterators taken earlier become invalid.
void ImageBuffer::resize(std::size_t n, std::uint8_t value) {
  if (!base_) {
    heap_.resize(n, value);
    return;
  }
  if (n <= reserved_) {
    // Bytes past the end may hold what a longer image held before it was cut back.
    if (n > size_)
      std::memset(base_ + size_, value, n - size_);
    size_ = n;
    return;
  }
  // Longer than the address space set aside: the bytes move to the heap.
  std::vector<std::uint8_t> grown;
  // Reserving the final length first avoids a second allocation and copy when the vector is
  // extended.
  grown.reserve(n);
  grown.assign(base_, base_ + size_);
  grown.resize(n, value);
  *this = std::move(grown);
}

bool operator==(const ImageBuffer &a, const ImageBuffer &b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

bool operator==(const ImageBuffer &a, const std::vector<std::uint8_t> &b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

} // namespace tirvol
