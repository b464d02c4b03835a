#pragma once
// Inserting an extra file of a firmware version into the one combined image ([addbin]).

#include <cstdint>
#include <string>
#include <vector>

#include "core/Firmware.h"
#include "core/Outcome.h"

namespace tirvol {

// Inserts the file at offset (growing the image with zeros as needed, never beyond
// kMaxImageSize) and records it in addBinPos/addBinPath. Cancelled for no file or one that is
// not there; Refused (an offset or length beyond the limit) and Failed (not read) say why.
Outcome addBinFile(Firmware &fw, const std::string &path, std::int64_t offset);

// What is wrong with the files inserted into the image, by their index in addBinPos (1..n):
// a file inserted below the one before it or overlapping it (a whole-image save would split
// the image into empty or mixed parts), or lying over bytes of the image file that are no
// filler (one value, 0xFF or 0x00, throughout): the firmware's data. Texts in UTF-8.
struct InsertProblem {
  std::size_t index = 0;
  std::string text;
};
[[nodiscard]] std::vector<InsertProblem> insertedFileProblems(const Firmware &fw);

} // namespace tirvol
