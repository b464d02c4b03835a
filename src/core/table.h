#pragma once
// A fixed number of plain values, all zero bytes at the start, in memory from allocateTable:
// the open-addressed tables that large trees read at random keep their slots in one.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "core/platform.h"

namespace tirvol {

template <class T> class ZeroedTable {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "the slots are plain values whose empty state is all zero bytes");

public:
  ZeroedTable() = default;
  explicit ZeroedTable(std::size_t size)
      : data_(static_cast<T *>(allocateTable(size * sizeof(T)))), size_(size) {
    if (!data_)
      throw std::bad_alloc();
  }
  ~ZeroedTable() { freeTable(data_); }
  ZeroedTable(ZeroedTable &&other) noexcept { swap(other); }
  ZeroedTable &operator=(ZeroedTable &&other) noexcept {
    ZeroedTable(std::move(other)).swap(*this);
    return *this;
  }
  ZeroedTable(const ZeroedTable &) = delete;
  ZeroedTable &operator=(const ZeroedTable &) = delete;

  void swap(ZeroedTable &other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }
  void clear() { ZeroedTable().swap(*this); }

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  T &operator[](std::size_t i) { return data_[i]; }
  const T &operator[](std::size_t i) const { return data_[i]; }
  [[nodiscard]] const T *begin() const { return data_; }
  [[nodiscard]] const T *end() const { return data_ + size_; }

private:
  T *data_ = nullptr;
  std::size_t size_ = 0;
};

} // namespace tirvol
