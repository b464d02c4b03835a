#include "output/freespace.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "core/bytes.h"
#include "output/blocks.h"

namespace tirvol {

namespace {

// Yields to the window now and then while a scan walks down through megabytes of filler:
// the clock is looked at every few thousand steps, the event loop runs at most every 20 ms.
class Pacer {
public:
  static constexpr std::int64_t kStepsPerCheck = 4096;

  explicit Pacer(const YieldFn &yield) : yield_(yield), last_(Clock::now()) {}
  // Called after every kStepsPerCheck steps of a scan.
  void check() {
    if (!yield_)
      return;
    const auto now = Clock::now();
    if (now - last_ < std::chrono::milliseconds(20))
      return;
    yield_();
    last_ = Clock::now();
  }

private:
  using Clock = std::chrono::steady_clock;
  const YieldFn &yield_;
  Clock::time_point last_;
};

// Walks down from start in 4-byte steps while the group there is all `value`; returns the
// start of the group that stopped the walk, or a negative offset when it ran off the image.
// The walk goes in batches between looks at the clock; the buffer is looked up again after
// every batch, since a yield may run handlers. Within a batch, runs of filler are passed a
// block of groups at a time; the group that stops the walk lies in the first block that is
// not all filler.
std::int64_t scanDown(const Firmware &fw, std::int64_t start, std::uint8_t value, Pacer &pacer) {
  constexpr std::int64_t kBlockGroups = 1024;
  constexpr std::int64_t kBlockBytes = 4 * kBlockGroups;
  std::array<std::uint8_t, kBlockBytes> block{};
  block.fill(value);
  std::uint32_t filler = 0;
  std::memset(&filler, value, sizeof filler);
  std::int64_t pos = start;
  while (pos >= 0) {
    if (!inRange(fw.bin.size(), pos, 4))
      return pos;
    const std::uint8_t *base = fw.bin.data();
    const std::int64_t stop = std::max<std::int64_t>(pos - 4 * Pacer::kStepsPerCheck, -1);
    while (pos > stop) {
      // The block holds the groups pos, pos - 4, ... down to its lowest, all above stop.
      std::int64_t groups = 1;
      if (pos - 4 * (kBlockGroups - 1) > stop) {
        if (std::memcmp(base + pos + 4 - kBlockBytes, block.data(), kBlockBytes) == 0) {
          pos -= kBlockBytes;
          continue;
        }
        groups = kBlockGroups;
      }
      for (; groups > 0; --groups, pos -= 4) {
        std::uint32_t group = 0;
        std::memcpy(&group, base + pos, sizeof group);
        if (group != filler)
          return pos;
      }
    }
    pacer.check();
  }
  return pos;
}

// The offset just above the highest byte of the group at pos that differs from `filler`.
std::int64_t usedEnd(ByteView bin, std::int64_t pos, std::uint8_t filler) {
  for (std::int64_t i = 3; i >= 0; --i)
    if (const auto b = byteAt(bin, pos + i); b && *b != filler)
      return pos + i + 1;
  return pos;
}

// Position p, moved up to the next 16-byte boundary when it would lie inside the used bytes
// of the group that stopped a scan (data that do not end on the scan's 4-byte word).
std::int64_t clearOfData(std::int64_t p, std::int64_t dataEnd) {
  if (p >= dataEnd)
    return p;
  return ((dataEnd + 15) / 16) * 16;
}

std::int32_t toOffset(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, INT32_MAX));
}

} // namespace

std::optional<std::size_t> firstBlockMarker(const Firmware &fw) {
  if (!fw.blockMarkers || !blockMarkersStillThere(fw.bin, *fw.blockMarkers))
    return findBlockMarker(fw.bin);
  if ((*fw.blockMarkers)[0] < 0)
    return std::nullopt;
  return static_cast<std::size_t>((*fw.blockMarkers)[0]);
}

std::int32_t findFreeSpace(Firmware &fw, const YieldFn &yield, std::int64_t *lyingBlock) {
  if (lyingBlock != nullptr)
    *lyingBlock = -1;
  Pacer pacer(yield);
  const ByteView marker(kBlockMarker);
  const auto n = static_cast<std::int64_t>(fw.bin.size());

  // The end of the used data: the 0xFF scan from the scan limit down.
  std::int64_t r = 0;
  // Bytes [ffFrom, ffTo) are what the scan found to be 0xFF.
  std::int64_t ffFrom = 0;
  std::int64_t ffTo = 0;
  if (n < 5) {
    // Too short for a single group to be examined: take all of it as used.
    r = n;
  } else {
    const std::int64_t start = std::min<std::int64_t>(n - 5, kScanLimit);
    const std::int64_t e = scanDown(fw, start, 0xFF, pacer);
    // All 0xFF below the limit: the data end at offset 0.
    r = e < 0 ? 0 : clearOfData(e + 1, usedEnd(fw.bin, e, 0xFF));
    ffFrom = e + 4;
    ffTo = start + 4;
  }

  // The blocks added by earlier saves: where the opening found their first and last marker,
  // when they are still there. Otherwise they are searched for, below and above the filler
  // just scanned only, since a marker holds no 0xFF byte and none lies across it.
  const ByteView bin(fw.bin);
  const ByteView below = bin.first(static_cast<std::size_t>(ffFrom < ffTo ? ffFrom : n));
  const std::size_t aboveFrom = static_cast<std::size_t>(ffFrom < ffTo ? ffTo : n);
  std::optional<std::size_t> first;
  std::optional<std::size_t> known;
  if (fw.blockMarkers && blockMarkersStillThere(bin, *fw.blockMarkers)) {
    if ((*fw.blockMarkers)[0] >= 0) {
      first = static_cast<std::size_t>((*fw.blockMarkers)[0]);
      known = static_cast<std::size_t>((*fw.blockMarkers)[1]);
    }
  } else {
    first = findBytes(below, marker);
    if (!first)
      first = findBytes(bin, marker, aboveFrom);
  }
  if (first) {
    const auto m = static_cast<std::int64_t>(*first);
    fw.mblkPos = toOffset(m);
    // Zero filling between the image's data and the first block counts as free.
    const std::int64_t g = scanDown(fw, std::min<std::int64_t>(m - 5, kScanLimit), 0x00, pacer);
    if (g < 0) {
      fw.freeMem[1] = 0; // nothing but zeros (or nothing at all) below the first block
    } else {
      const std::int64_t aligned = ((g + 1) / 16 + 1) * 16;
      fw.freeMem[1] = toOffset(clearOfData(aligned, usedEnd(fw.bin, g, 0x00)));
    }
    const auto lastIn = [&marker](ByteView part, std::size_t from) {
      std::optional<std::size_t> last = findBytes(part, marker, from);
      while (last)
        if (const auto next = findBytes(part, marker, *last + 1))
          last = next;
        else
          break;
      return last;
    };
    std::optional<std::size_t> last = known;
    if (!last)
      last = lastIn(bin, aboveFrom);
    if (!last)
      last = lastIn(below, *first);
    // The length field's high byte is the marker's zero, so it is below 16 MiB; a header cut
    // short by the end of the image counts as length 0.
    const std::int64_t length = blockLengthAt(fw.bin, *last);
    fw.freeMem[0] = toOffset(static_cast<std::int64_t>(*last) + 32 + (length / 16) * 16);
    if (lyingBlock != nullptr &&
        blockRunsPastImage(static_cast<std::int64_t>(*last), static_cast<std::uint32_t>(length), n))
      *lyingBlock = static_cast<std::int64_t>(*last);
  }

  const std::int32_t result = toOffset(r);
  if (fw.mblkPos == 0)
    fw.freeMem[1] = result;
  return result;
}

} // namespace tirvol
