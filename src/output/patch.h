#pragma once
// The *.dif patch format and writing the edited image out.
//
// A patch: 32-byte header ("SPFDSGHAPanelVoyagerX100", 0, block count), then blocks
// "FBLKNORD", length of data + 4, offset, data — numbers little-endian. The undo patch
// ("_cancel.dif") has the same blocks with the bytes of the file on disk.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Firmware.h"
#include "core/Outcome.h"
#include "core/bytes.h"

namespace tirvol {

struct DifBlock {
  std::uint32_t offset = 0;
  Bytes data;
};

// Differences of edited against original in 16-byte groups (the last group may be short when
// the original's length is not a multiple of 16), plus a growth block for bytes beyond it.
struct DiffResult {
  std::vector<DifBlock> patch; // data from edited
  std::vector<DifBlock> undo;  // data from original (zeros beyond its end)
};
[[nodiscard]] DiffResult diffImages(ByteView original, ByteView edited);
// The same blocks, with an original of originalSize bytes read a piece at a time through
// read(offset, into), so that it is never held whole beside the edited image. Nothing when a
// piece cannot be read.
//
// With mayDiffer, the caller knows that the images differ nowhere else within the original's
// length than in those ranges: only the pieces that hold a byte of one of them, and the last
// piece (where the original ends and the edited image may go on), are read and compared.
using PieceReader = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>;
struct ByteRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};
[[nodiscard]] std::optional<DiffResult>
diffImagesInPieces(std::uint64_t originalSize, const PieceReader &read, ByteView edited,
                   const std::vector<ByteRange> *mayDiffer = nullptr);

[[nodiscard]] Bytes buildDif(const std::vector<DifBlock> &blocks);
// A patch read: its blocks; Refused, text saying what is wrong with the file (UTF-8); Failed
// when the file itself could not be had (readDifFile).
struct PatchBlocks : Outcome {
  std::vector<DifBlock> blocks;
};
[[nodiscard]] PatchBlocks parseDif(ByteView file);

// P's undo patch name, beside P: a final ".dif" (exact case) replaced by "_cancel.dif", or
// "_cancel.dif" added when P has no such ending.
[[nodiscard]] std::string undoPathFor(const std::string &patchPath);
// The name of part i (0-based) of a whole image split at inserted files.
[[nodiscard]] std::string partPathFor(const std::string &path, std::size_t i);

// What a save did. Done: the files in written (and the patch's block count); Unchanged: the
// image is the file on disk, nothing written; Cancelled: no target or no image; Refused: a
// target is one of the save's inputs; Failed: a file not read or not written, where names it.
// warnings: the files written through a symbolic link. text: the message for the user.
struct SaveOutcome : Outcome {
  std::vector<std::string> written; // paths written
  std::size_t blocks = 0;           // patch blocks written
  // A whole image saved over the opened image itself: where the replaced file is kept now
  // (NAME.bak); "" for every other save.
  std::string keptOpened;
};

// There is an image to save: read from a file that is still there.
[[nodiscard]] bool hasImageToSave(const Firmware &fw);

// The files a save to target writes, the target first: a patch and its undo patch, or the
// whole image (in parts, when files were inserted into it); a lower-case "bin" ending alone
// selects the whole image. Refused when one of them is one of the save's inputs (the image, an
// inserted file, the map at mapPath); Cancelled without an image or a target. The one input
// a save may write over is the opened image, by a whole-image save to it (no inserted files):
// the user's answer to "Файл существует. Переписать?" decides, and the replaced file is kept
// as NAME.bak.
struct SaveTargets : Outcome {
  std::vector<std::string> outputs;
  bool overOpened = false; // the output is the opened image
};
[[nodiscard]] SaveTargets saveTargets(const Firmware &fw, const std::string &target,
                                      const std::string &mapPath = {});

// Writes the patch pair or the whole image to the targets, replacing the files that exist
// (the caller asked about them); targets that are not Done are returned as they are.
// mayDiffer, when given, holds every range in which fw.bin may differ from the file on disk
// (the ranges the encoder wrote): the patch compares only those; without it, the whole image.
[[nodiscard]] SaveOutcome saveDif(const Firmware &fw, const SaveTargets &targets,
                                  const std::vector<ByteRange> *mayDiffer = nullptr);

} // namespace tirvol
