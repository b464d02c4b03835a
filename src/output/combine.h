#pragma once
// One patch from several, applied in order. Two patches may change the same byte only when
// they change it to the same value; anything else is a conflict the user has to resolve.
// (A byte a patch carries unchanged — its undo patch holds the same value — is no change.)

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/patch.h"

namespace tirvol {

struct CombineConflict {
  std::uint32_t offset = 0;
  std::size_t first = 0;  // index of the earlier patch writing there
  std::size_t second = 0; // index of the later one
};

struct CombineResult {
  std::vector<DifBlock> patch;
  std::vector<DifBlock> undo; // empty unless every input had an undo patch
  std::optional<CombineConflict> conflict;
  std::string error; // UTF-8: the patches reach beyond the size limit
};

// patches[i] with its undo patch undos[i] (an empty optional when it has none). The undo
// byte of an offset is the one of the first patch that writes it: that is what the image
// held before any of them.
[[nodiscard]] CombineResult
combinePatches(const std::vector<std::vector<DifBlock>> &patches,
               const std::vector<std::optional<std::vector<DifBlock>>> &undos);

} // namespace tirvol
