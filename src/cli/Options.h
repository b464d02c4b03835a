#pragma once
// What the command line was given.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tirvol::cli {

// Exit statuses.
inline constexpr int kDone = 0;
inline constexpr int kRefused = 1;
inline constexpr int kUsage = 2;
inline constexpr int kFileError = 3;

struct Options {
  std::string image;
  std::string patch;                // apply, explain
  std::string imageB;               // diff: the image compared with the first
  std::string newImage;             // map-port: the image the map is carried to
  std::vector<std::string> patches; // combine
  std::string mapFile;              // map-check
  std::string map;                  // --map
  std::string mapDir;               // --map-dir
  std::vector<std::string> inserts;
  std::string lang; // "" default, "none", or a position
  bool force = false;
  bool inside = false;
  bool analyse = false;
  std::string edits;
  bool json = false;
  bool quiet = false; // -q: only errors on standard error
  std::string output; // -o
  std::uint64_t size = 0;
  bool noVerify = false;
  bool packed = false;        // sample: language tables that hold exactly their texts
  bool moveTextTable = false; // save: move a full text table instead of refusing
  std::string find;           // texts --find WORD ("" for every text)
};

} // namespace tirvol::cli
