#pragma once
// One patch from several, applied in order. Two patches may change the same byte only when
// they change it to the same value; anything else is a conflict the user has to resolve.
// (A byte a patch carries unchanged — its undo patch holds the same value — is no change.)

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Outcome.h"
#include "output/patch.h"

namespace tirvol {

struct CombineConflict {
  std::uint32_t offset = 0;
  std::size_t first = 0;  // index of the earlier patch writing there
  std::size_t second = 0; // index of the later one
};

// The combined patch, or Refused with why: the patches reach beyond the size limit, or two of
// them write different bytes at one offset (conflict says where and which).
struct CombinedPatch : Outcome {
  std::vector<DifBlock> patch;
  std::vector<DifBlock> undo; // empty unless every input had an undo patch
  std::optional<CombineConflict> conflict;
};

// patches[i] with its undo patch undos[i] (an empty optional when it has none); names[i] is
// what the messages call patch i. The undo byte of an offset is the one of the first patch
// that writes it: that is what the image held before any of them.
[[nodiscard]] CombinedPatch
combinePatches(const std::vector<std::vector<DifBlock>> &patches,
               const std::vector<std::optional<std::vector<DifBlock>>> &undos,
               const std::vector<std::string> &names);

} // namespace tirvol
