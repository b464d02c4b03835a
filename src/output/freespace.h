#pragma once
// Where new blocks may go in the image: the end of its used data (0xFF above, up to the scan
// limit of 14 MiB) and the span of blocks added by earlier saves ("MBLK" + 0 byte).

#include <cstdint>

#include "core/Firmware.h"
#include "core/Host.h"

namespace tirvol {

inline constexpr std::int32_t kScanLimit = 0xDFFFFF;

// Sets mblkPos and freeMem; returns the offset where new blocks go by default. host, when
// given, is yielded to at most every ~20 ms of scanning.
std::int32_t findFreeSpace(Firmware &fw, Host *host = nullptr);

} // namespace tirvol
