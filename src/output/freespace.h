#pragma once
// Where new blocks may go in the image: the end of its used data (0xFF above, up to the scan
// limit of 14 MiB) and the span of blocks added by earlier saves ("MBLK" + 0 byte).

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/Firmware.h"
#include <functional>

namespace tirvol {

inline constexpr std::int32_t kScanLimit = 0xDFFFFF;

// Lets the window's event loop run once (Host::yieldEvents), for a long job.
using YieldFn = std::function<void()>;

// Sets mblkPos and freeMem; returns the offset where new blocks go by default. yield, when
// given, is called at most every ~20 ms of scanning. lyingBlock, when given, receives the
// offset of the last earlier block when its length runs past the image's end (else -1): no
// block a save wrote, so freeMem[0] behind it lies too and must not be used.
std::int32_t findFreeSpace(Firmware &fw, const YieldFn &yield = {},
                           std::int64_t *lyingBlock = nullptr);

// Whether a block header at `at` with this length field claims more than the image holds.
// A save's block ends inside the image; a text block's field may run up to 4 bytes past its
// padded content, and a group (16 bytes) is allowed on top.
[[nodiscard]] constexpr bool blockRunsPastImage(std::int64_t at, std::uint32_t length,
                                                std::int64_t imageSize) {
  return at + 16 + std::int64_t{length} > imageSize + 16;
}

// The first block marker of fw.bin: where the opening found it while the markers it found are
// still there (the image is as opened between saves), else searched for.
[[nodiscard]] std::optional<std::size_t> firstBlockMarker(const Firmware &fw);

} // namespace tirvol
