#include "output/blocks.h"

#include <algorithm>

namespace tirvol {

std::optional<BlockHeader> BlockHeader::parse(ByteView bin, std::size_t at) {
  if (!inRange(bin.size(), static_cast<std::int64_t>(at), kBlockHeaderSize) ||
      !std::equal(kBlockMagic.begin(), kBlockMagic.end(),
                  bin.begin() + static_cast<std::ptrdiff_t>(at)))
    return std::nullopt;
  const auto at64 = static_cast<std::int64_t>(at);
  return BlockHeader{static_cast<std::uint32_t>(*readBE32(bin, at64 + 4)),
                     static_cast<std::uint32_t>(*readBE32(bin, at64 + 8)),
                     static_cast<std::uint32_t>(*readBE32(bin, at64 + 12))};
}

std::array<std::uint8_t, kBlockHeaderSize> BlockHeader::bytes() const {
  std::array<std::uint8_t, kBlockHeaderSize> out{};
  std::copy(kBlockMagic.begin(), kBlockMagic.end(), out.begin());
  std::size_t at = kBlockMagic.size();
  for (const std::uint32_t v : {length, slot, oldValue}) {
    const auto b = longToBytes(static_cast<std::int32_t>(v));
    std::copy(b.begin(), b.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    at += b.size();
  }
  return out;
}

std::uint32_t blockLengthAt(ByteView bin, std::size_t at) {
  return static_cast<std::uint32_t>(readBE32(bin, static_cast<std::int64_t>(at) + 4).value_or(0));
}

std::optional<std::size_t> findBlockMarker(ByteView bin, std::size_t from) {
  return findBytes(bin, ByteView(kBlockMarker), from);
}

std::array<std::int64_t, 2> firstAndLastBlockMarker(ByteView bin) {
  std::array<std::int64_t, 2> found{-1, -1};
  for (auto at = findBlockMarker(bin); at; at = findBlockMarker(bin, *at + 1)) {
    if (found[0] < 0)
      found[0] = static_cast<std::int64_t>(*at);
    found[1] = static_cast<std::int64_t>(*at);
  }
  return found;
}

bool blockMarkersStillThere(ByteView bin, const std::array<std::int64_t, 2> &markers) {
  const ByteView marker(kBlockMarker);
  for (const std::int64_t at : markers) {
    if (at < 0)
      continue;
    const auto u = static_cast<std::size_t>(at);
    if (u + marker.size() > bin.size() ||
        !std::equal(marker.begin(), marker.end(), bin.begin() + at))
      return false;
  }
  return (markers[0] < 0) == (markers[1] < 0);
}

MarkerRange blockMarkerRange(ByteView bin,
                             const std::optional<std::array<std::int64_t, 2>> &found) {
  if (!found || !blockMarkersStillThere(bin, *found))
    return {0, bin.size()};
  if ((*found)[0] < 0)
    return {};
  return {static_cast<std::size_t>((*found)[0]),
          static_cast<std::size_t>((*found)[1]) + kBlockMarker.size()};
}

} // namespace tirvol
