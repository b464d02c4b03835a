#pragma once
// What the fuzz targets share: a private temporary folder per process, files written into it,
// and the sample image opened once with its map and the default language.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Firmware.h"

namespace tirvol::fuzz {

// A folder of this process under the system's temp dir, made on first use and removed with
// everything in it when the process ends.
[[nodiscard]] const std::string &workDir();
// Writes the bytes to workDir()/name (replacing it) and returns the full path. Aborts when
// the file cannot be written: a target that cannot set up its input tests nothing.
std::string writeWorkFile(const std::string &name, const std::uint8_t *data, std::size_t size);
std::string writeWorkFile(const std::string &name, std::string_view data);

// The sample at its smallest size (its content with nothing above), its map, and where both
// were written: "sample.bin" and "<version>.mnu" in workDir(), so that opening the image finds
// the map as a user's would.
struct SampleFiles {
  std::vector<std::uint8_t> image;
  std::string map;
  std::string imagePath;
  std::string mapPath;
  std::vector<std::string> texts; // the default language's texts, as the full load left them
};
[[nodiscard]] const SampleFiles &sampleFiles();

// Stops the process the way a sanitizer finding does, so libFuzzer keeps the input: for
// properties that must hold on every input (a round trip that loses bytes).
[[noreturn]] void fail(const char *what);

} // namespace tirvol::fuzz
