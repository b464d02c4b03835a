#pragma once
// The added block: what every save writes into the image for a menu or a text. A 16-byte
// header (all numbers big-endian)
//
//   0  "MBLK"
//   4  length: a menu block's content in bytes; a text block's ((stored length + 1) \ 4 + 1) * 4
//   8  the offset of the pointer (slot) that now points at the content
//   12 the four bytes that slot held before
//
// then the content: a menu's 16-byte records, or a text's UTF-8 bytes padded with at least
// one zero byte to a multiple of 16. This is the one place that knows the layout: free space,
// the encoder, the patch explanation and the added-block indicator read it from here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/bytes.h"

namespace tirvol {

inline constexpr std::array<std::uint8_t, 4> kBlockMagic = {'M', 'B', 'L', 'K'};
// The magic and the high byte of the length, zero for any block below 16 MiB: what free space
// and the indicator search for.
inline constexpr std::array<std::uint8_t, 5> kBlockMarker = {'M', 'B', 'L', 'K', 0};
inline constexpr std::int64_t kBlockHeaderSize = 16;

struct BlockHeader {
  std::uint32_t length = 0;
  std::uint32_t slot = 0;
  std::uint32_t oldValue = 0;

  // The header at `at`, when the magic is there and all 16 bytes lie inside bin.
  [[nodiscard]] static std::optional<BlockHeader> parse(ByteView bin, std::size_t at);
  [[nodiscard]] std::array<std::uint8_t, kBlockHeaderSize> bytes() const;
};

// The length field of the header at `at`; 0 when the header is cut short by the end of bin
// before it.
[[nodiscard]] std::uint32_t blockLengthAt(ByteView bin, std::size_t at);

// The first block marker at or after `from`.
[[nodiscard]] std::optional<std::size_t> findBlockMarker(ByteView bin, std::size_t from = 0);
// The first and the last block marker of bin (-1 for none): one pass over it.
[[nodiscard]] std::array<std::int64_t, 2> firstAndLastBlockMarker(ByteView bin);
// Whether the first and the last marker found at the opening (firstAndLastBlockMarker) still
// stand where they were found: a cheap guard against an image changed since by anything but a
// save, which puts it back.
[[nodiscard]] bool blockMarkersStillThere(ByteView bin, const std::array<std::int64_t, 2> &markers);
// Where in bin every block marker lies, [from, to): between the first and the last marker the
// opening found, when they still stand there (an empty range when it found none); else all
// of bin.
struct MarkerRange {
  std::size_t from = 0, to = 0;
};
[[nodiscard]] MarkerRange blockMarkerRange(ByteView bin,
                                           const std::optional<std::array<std::int64_t, 2>> &found);

// The same for bytes that come a piece at a time, in order (an image read from its file
// through a small buffer): a marker that lies across two pieces is found too.
class BlockMarkerScan {
public:
  void add(ByteView piece);
  // First and last, -1 for none, counted from the first byte of the first piece.
  [[nodiscard]] std::array<std::int64_t, 2> found() const { return found_; }

private:
  void note(std::uint64_t at);
  // The last bytes of the pieces so far, too few to hold a marker: the start of one that
  // the next piece may end.
  std::array<std::uint8_t, kBlockMarker.size() - 1> tail_{};
  std::size_t tailSize_ = 0;
  std::uint64_t offset_ = 0; // of the current piece's first byte
  std::array<std::int64_t, 2> found_{-1, -1};
};

// A text block: the length field for a stored text of `stored` bytes, and the content's
// padded size.
[[nodiscard]] constexpr std::int64_t textBlockLength(std::int64_t stored) {
  return ((stored + 1) / 4 + 1) * 4;
}
[[nodiscard]] constexpr std::int64_t textBlockPadded(std::int64_t stored) {
  return (stored / 16 + 1) * 16;
}

// How far a block with this length field reaches from its header at most: the header and
// the length rounded up to 16 (a text block's padding never passes that).
[[nodiscard]] constexpr std::int64_t blockSpan(std::uint32_t length) {
  return kBlockHeaderSize + (std::int64_t{length} + 15) / 16 * 16;
}

} // namespace tirvol
