#pragma once
// Every size limit of the program, one per kind of file, the same for the window and for
// every command: an image that opens can be patched, grown by inserted files and explained;
// a map that map-check reads is one the loader reads.

#include <cstdint>

namespace tirvol {

// Images are a few megabytes; anything beyond this is not a phone image. Opening, applying a
// patch (with the growth it brings), the files a map inserts, the demonstration image.
inline constexpr std::uint64_t kMaxImageSize = std::uint64_t{256} << 20;
// The same limit as the messages say it.
inline constexpr const char *kMaxImageSizeText = "256 МБ";

// A patch (*.dif): at worst a 16-byte block header for every 16 bytes of an image.
inline constexpr std::uint64_t kMaxPatchFileSize = 2 * kMaxImageSize + 32;

// A resource map (*.mnu): what the loader and map-check read.
inline constexpr std::uint64_t kMaxMapSize = std::uint64_t{64} << 20;

// An editing script.
inline constexpr std::uint64_t kMaxScriptSize = std::uint64_t{64} << 20;

} // namespace tirvol
