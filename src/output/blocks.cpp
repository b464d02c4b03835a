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
  // The order of this list is the field order on disk, at offsets 4, 8 and 12, and must match the
  // reads in parse.
  for (const std::uint32_t v : {length, slot, oldValue}) {
    const auto b = longToBytes(static_cast<std::int32_t>(v));
    std::copy(b.begin(), b.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    at += b.size();
  }
  return out;
}

// The magic is not checked here, so the number only means a length where a block is known to
// start.
std::uint32_t blockLengthAt(ByteView bin, std::size_t at) {
  return static_cast<std::uint32_t>(readBE32(bin, static_cast<std::int64_t>(at) + 4).value_or(0));
}

std::optional<std::size_t> findBlockMarker(ByteView bin, std::size_t from) {
  return findBytes(bin, ByteView(kBlockMarker), from);
}

std::array<std::int64_t, 2> firstAndLastBlockMarker(ByteView bin) {
  BlockMarkerScan scan;
  scan.add(bin);
  return scan.found();
}

void BlockMarkerScan::note(std::uint64_t at) {
  if (found_[0] < 0)
    found_[0] = static_cast<std::int64_t>(at);
  found_[1] = static_cast<std::int64_t>(at);
}

void BlockMarkerScan::add(ByteView piece) {
  // A marker begun in the tail and ended in this piece: the tail and the piece's first bytes
  // side by side, searched at the tail's places only (one begun in the piece is found below).
  constexpr std::size_t kLength = kBlockMarker.size();
  if (tailSize_ > 0) {
    std::array<std::uint8_t, 2 * kLength - 2> joint{};
    const std::size_t head = std::min(piece.size(), kLength - 1);
    std::copy_n(tail_.begin(), tailSize_, joint.begin());
    std::copy_n(piece.begin(), head, joint.begin() + static_cast<std::ptrdiff_t>(tailSize_));
    const ByteView across = ByteView(joint).first(tailSize_ + head);
    for (std::size_t i = 0; i < tailSize_ && i + kLength <= across.size(); ++i)
      if (std::equal(kBlockMarker.begin(), kBlockMarker.end(), across.begin() + i))
        note(offset_ - tailSize_ + i);
  }
  for (auto at = findBlockMarker(piece); at; at = findBlockMarker(piece, *at + 1))
    note(offset_ + *at);
  // What the next piece may end: the last bytes so far, fewer than a marker.
  if (piece.size() >= kLength - 1) {
    tailSize_ = kLength - 1;
    std::copy(piece.end() - static_cast<std::ptrdiff_t>(tailSize_), piece.end(), tail_.begin());
  } else {
    const std::size_t keep = std::min(tailSize_, kLength - 1 - piece.size());
    std::copy(tail_.begin() + static_cast<std::ptrdiff_t>(tailSize_ - keep),
              tail_.begin() + static_cast<std::ptrdiff_t>(tailSize_), tail_.begin());
    std::copy(piece.begin(), piece.end(), tail_.begin() + static_cast<std::ptrdiff_t>(keep));
    tailSize_ = keep + piece.size();
  }
  offset_ += piece.size();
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
