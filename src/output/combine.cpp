#include "output/combine.h"

#include <algorithm>

#include "output/patch_apply.h"

namespace tirvol {

CombineResult combinePatches(const std::vector<std::vector<DifBlock>> &patches,
                             const std::vector<std::optional<std::vector<DifBlock>>> &undos) {
  CombineResult result;
  std::uint64_t lo = UINT64_MAX, hi = 0;
  for (const auto &patch : patches)
    for (const auto &b : patch) {
      if (b.data.empty())
        continue;
      lo = std::min<std::uint64_t>(lo, b.offset);
      hi = std::max<std::uint64_t>(hi, std::uint64_t{b.offset} + b.data.size());
    }
  if (hi == 0)
    return result;
  if (hi > kMaxImageSize) {
    result.error = "патчи выходят за пределы " + std::string(kMaxImageSizeText);
    return result;
  }
  // One byte and its writer per offset of the span the patches touch. A patch's blocks are
  // whole 16-byte groups, so they also carry bytes the patch leaves as they were; where its
  // undo patch shows that, the byte is no change of that patch and gives way to a patch that
  // does change it. Two changes of one byte must agree.
  const std::size_t span = static_cast<std::size_t>(hi - lo);
  std::vector<std::uint8_t> bytes(span, 0);
  std::vector<std::int32_t> owner(span, -1);
  std::vector<bool> changes(span, false); // the owner changes the byte
  std::vector<std::int32_t> firstWriter(span, -1);
  for (std::size_t p = 0; p < patches.size(); ++p) {
    const auto *undo = p < undos.size() && undos[p] ? &*undos[p] : nullptr;
    for (std::size_t bi = 0; bi < patches[p].size(); ++bi) {
      const auto &b = patches[p][bi];
      // Undo blocks mirror their patch blocks (same offset and length).
      const DifBlock *u = undo && bi < undo->size() && (*undo)[bi].offset == b.offset &&
                                  (*undo)[bi].data.size() == b.data.size()
                              ? &(*undo)[bi]
                              : nullptr;
      for (std::size_t i = 0; i < b.data.size(); ++i) {
        const std::size_t at = b.offset + i - lo;
        const bool change = !u || u->data[i] != b.data[i];
        if (firstWriter[at] < 0)
          firstWriter[at] = static_cast<std::int32_t>(p);
        if (owner[at] >= 0 && bytes[at] != b.data[i] && change == changes[at]) {
          result.conflict = CombineConflict{static_cast<std::uint32_t>(b.offset + i),
                                            static_cast<std::size_t>(owner[at]), p};
          result.patch.clear();
          return result;
        }
        if (owner[at] < 0 || (change && !changes[at])) {
          owner[at] = static_cast<std::int32_t>(p);
          bytes[at] = b.data[i];
          changes[at] = change;
        }
      }
    }
  }
  const bool withUndo =
      std::all_of(undos.begin(), undos.end(), [](const auto &u) { return u.has_value(); }) &&
      undos.size() == patches.size();
  std::vector<std::uint8_t> undoBytes;
  if (withUndo) {
    undoBytes.assign(span, 0);
    std::vector<bool> set(span, false);
    // The undo data of the first writer of each byte; undo blocks mirror their patch blocks.
    for (std::size_t p = 0; p < undos.size(); ++p)
      for (const auto &b : *undos[p])
        for (std::size_t i = 0; i < b.data.size(); ++i) {
          const std::uint64_t off = std::uint64_t{b.offset} + i;
          if (off < lo || off >= hi)
            continue;
          const std::size_t at = static_cast<std::size_t>(off - lo);
          if (firstWriter[at] == static_cast<std::int32_t>(p) && !set[at]) {
            undoBytes[at] = b.data[i];
            set[at] = true;
          }
        }
  }
  for (std::size_t i = 0; i < span;) {
    if (owner[i] < 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < span && owner[end] >= 0)
      ++end;
    const auto offset = static_cast<std::uint32_t>(lo + i);
    result.patch.push_back({offset, Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                                          bytes.begin() + static_cast<std::ptrdiff_t>(end))});
    if (withUndo)
      result.undo.push_back({offset, Bytes(undoBytes.begin() + static_cast<std::ptrdiff_t>(i),
                                           undoBytes.begin() + static_cast<std::ptrdiff_t>(end))});
    i = end;
  }
  return result;
}

} // namespace tirvol
