// The demonstration image: code filler, header, version, the data regions of layout.h, the
// free zero area and the end record, then erased flash (0xFF) up to the requested size.

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/bytes.h"
#include "sample/layout.h"
#include "sample/sample.h"

namespace tirvol {

namespace {

using namespace sample;

constexpr std::string_view kHeaderText = "X100 demonstration firmware";
constexpr std::string_view kEndText = "X100_DEMO_END";

// Stands in for the phone's code. A fixed-seed xorshift generator, so the image is the same
// on every run; a zero byte never occurs (see layout.h for why).
void fillCode(std::vector<std::uint8_t> &bin, std::size_t end) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < end; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const auto b = static_cast<std::uint8_t>(state >> 56);
    bin[i] = b == 0 ? 0x5A : b;
  }
}

void zero(std::vector<std::uint8_t> &bin, std::uint32_t from, std::uint32_t to) {
  std::memset(bin.data() + from, 0, to - from);
}

void writeVersion(std::vector<std::uint8_t> &bin, std::string_view version) {
  zero(bin, kHeader, kVersionAt + 0x40);
  putBytes(bin, kHeader, asBytes(kHeaderText));
  // "GpS/W Version " and four zero bytes, then the version text and its zero.
  putBytes(bin, kVersionAt, asBytes("GpS/W Version "));
  putBytes(bin, kVersionAt + 18, asBytes(version));
}

void writeEndRecord(std::vector<std::uint8_t> &bin) {
  zero(bin, kEndRecord, kContentEnd);
  putBytes(bin, kEndRecord, asBytes(kEndText));
  bin[kContentEnd - 1] = 0x01; // the last byte of the data is never 0xFF
}

} // namespace

std::vector<std::uint8_t> makeSampleImage(std::size_t size, SampleVersion v, SampleTables tables) {
  const Plan &p = plan(v);
  std::vector<std::uint8_t> bin(std::max<std::size_t>(size, kContentEnd), 0xFF);
  fillCode(bin, kContentEnd);
  writeVersion(bin, p.version);
  writeStrings(bin, p, tables);
  writeRecords(bin, p);
  zero(bin, kFreeStart, kFreeEnd);
  writeEndRecord(bin);
  return bin;
}

std::string sampleVersion(SampleVersion v) { return plan(v).version; }

} // namespace tirvol
