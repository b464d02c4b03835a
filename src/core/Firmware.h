#pragma once
// The one firmware image of a run and everything found in it.
//
// An X100 image is held whole in `bin`; every position in the system is a 0-based offset into
// it, and every pointer stored inside the image is such an offset (the phone adds no base
// address). Texts kept here (`binVersion`, `langNames`, `texts`) are single-byte Windows-1251,
// as the window shows them; the phone's own UTF-8 is converted at the boundary (src/text).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ImageBuffer.h"

namespace tirvol {

using Bytes = std::vector<std::uint8_t>;

struct Firmware {
  Firmware() = default;
  Firmware(const Firmware &) = delete;
  Firmware &operator=(const Firmware &) = delete;

  std::string binPath;        // full path of the opened image file (native, UTF-8)
  ImageBuffer bin;            // the image, one element per byte of the file
  std::string binVersion;     // version text found in the image (Windows-1251); empty: unknown
  std::int16_t langIndex = 0; // position in the languages list of the language being edited

  std::array<std::string, 51> langNames; // language names by language number
  std::vector<std::int32_t> langList;    // language numbers of the list, its final 0 included
  std::vector<std::int32_t> langPtr;     // text pointer table of each listed language; last 0
  std::int32_t textCount = 0;            // text count stored in front of the string header
  std::int32_t textTablePos = 0;         // offset of the string-resource header; -1: unpointed

  std::vector<std::string> texts;    // texts of the chosen language, index = text number
  std::vector<std::int32_t> textPtr; // their offsets

  std::int32_t mblkPos = 0; // first block added by earlier edits; 0 when none
  // Where the first and the last block marker of earlier edits lie, found once when the image
  // is opened (-1 for none); nothing before that. A save puts the image back as opened once
  // its files are written, so between saves they stay where they were found.
  std::optional<std::array<std::int64_t, 2>> blockMarkers;
  std::array<std::int32_t, 2> freeMem{}; // end of added blocks / end of data below them

  // Files inserted into the image; index 0 stands for the image itself and holds 0 / "".
  std::vector<std::int32_t> addBinPos{0};
  std::vector<std::string> addBinPath{std::string()};
};

} // namespace tirvol
