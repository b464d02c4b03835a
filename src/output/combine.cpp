#include "output/combine.h"

#include <algorithm>

#include "output/patch_apply.h"

namespace tirvol {

namespace {

// The byte ranges the patches write, sorted and joined where they meet or overlap, each
// with the index of its first byte in one compact array. Combining costs memory in
// proportion to the bytes the patches carry, not to the distance between their blocks.
struct Touched {
  struct Range {
    std::uint64_t begin, end;
    std::size_t base;
  };
  std::vector<Range> ranges;
  std::size_t size = 0;

  // Where the byte at `off`, which some block writes, lives in the compact array.
  [[nodiscard]] std::size_t indexOf(std::uint64_t off) const {
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), off,
                                     [](std::uint64_t v, const Range &r) { return v < r.begin; });
    const Range &r = *(it - 1);
    return r.base + static_cast<std::size_t>(off - r.begin);
  }
};

Touched touchedRanges(const std::vector<std::vector<DifBlock>> &patches) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  for (const auto &patch : patches)
    for (const auto &b : patch)
      if (!b.data.empty())
        spans.emplace_back(b.offset, std::uint64_t{b.offset} + b.data.size());
  std::sort(spans.begin(), spans.end());
  Touched t;
  for (const auto &[begin, end] : spans) {
    if (!t.ranges.empty() && begin <= t.ranges.back().end) {
      auto &last = t.ranges.back();
      if (end > last.end) {
        t.size += static_cast<std::size_t>(end - last.end);
        last.end = end;
      }
      continue;
    }
    t.ranges.push_back({begin, end, t.size});
    t.size += static_cast<std::size_t>(end - begin);
  }
  return t;
}

// What the messages call patch i: its name, or its place among the patches.
std::string nameOf(const std::vector<std::string> &names, std::size_t i) {
  return i < names.size() ? names[i] : "№ " + std::to_string(i + 1);
}

} // namespace

CombinedPatch combinePatches(const std::vector<std::vector<DifBlock>> &patches,
                             const std::vector<std::optional<std::vector<DifBlock>>> &undos,
                             const std::vector<std::string> &names) {
  CombinedPatch result;
  const Touched touched = touchedRanges(patches);
  if (touched.ranges.empty())
    return result;
  if (touched.ranges.back().end > kMaxImageSize)
    return Outcome::refused<CombinedPatch>("патчи выходят за пределы " +
                                           std::string(kMaxImageSizeText));
  // One byte and its writer per byte the patches touch. A patch's blocks are whole 16-byte
  // groups, so they also carry bytes the patch leaves as they were; where its undo patch
  // shows that, the byte is no change of that patch and gives way to a patch that does
  // change it. Two changes of one byte must agree.
  const std::size_t span = touched.size;
  std::vector<std::uint8_t> bytes(span, 0);
  std::vector<std::int32_t> owner(span, -1);
  std::vector<bool> changes(span, false); // the owner changes the byte
  std::vector<std::int32_t> firstWriter(span, -1);
  for (std::size_t p = 0; p < patches.size(); ++p) {
    const auto *undo = p < undos.size() && undos[p] ? &*undos[p] : nullptr;
    for (std::size_t bi = 0; bi < patches[p].size(); ++bi) {
      const auto &b = patches[p][bi];
      if (b.data.empty())
        continue;
      // Undo blocks mirror their patch blocks (same offset and length).
      const DifBlock *u = undo && bi < undo->size() && (*undo)[bi].offset == b.offset &&
                                  (*undo)[bi].data.size() == b.data.size()
                              ? &(*undo)[bi]
                              : nullptr;
      const std::size_t first = touched.indexOf(b.offset);
      for (std::size_t i = 0; i < b.data.size(); ++i) {
        const std::size_t at = first + i;
        const bool change = !u || u->data[i] != b.data[i];
        if (firstWriter[at] < 0)
          firstWriter[at] = static_cast<std::int32_t>(p);
        if (owner[at] >= 0 && bytes[at] != b.data[i] && change == changes[at]) {
          const CombineConflict conflict{static_cast<std::uint32_t>(b.offset + i),
                                         static_cast<std::size_t>(owner[at]), p};
          auto refused = Outcome::refused<CombinedPatch>(
              "Патчи " + nameOf(names, conflict.first) + " и " + nameOf(names, conflict.second) +
              " пишут разные байты по смещению 0x" + hexUpper(conflict.offset));
          refused.conflict = conflict;
          return refused;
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
    // An undo block whose patch block does not match it touches bytes of its own, which may
    // lie outside what the patches write: those are no one's undo.
    for (std::size_t p = 0; p < undos.size(); ++p)
      for (const auto &b : *undos[p]) {
        const std::uint64_t begin = b.offset, end = begin + b.data.size();
        auto r = std::upper_bound(
            touched.ranges.begin(), touched.ranges.end(), begin,
            [](std::uint64_t v, const Touched::Range &range) { return v < range.begin; });
        if (r != touched.ranges.begin())
          --r;
        for (; r != touched.ranges.end() && r->begin < end; ++r)
          for (std::uint64_t off = std::max(begin, r->begin); off < std::min(end, r->end); ++off) {
            const std::size_t at = r->base + static_cast<std::size_t>(off - r->begin);
            if (firstWriter[at] == static_cast<std::int32_t>(p) && !set[at]) {
              undoBytes[at] = b.data[static_cast<std::size_t>(off - begin)];
              set[at] = true;
            }
          }
      }
  }
  // Every byte of a touched range has a writer: each range is one block of the result.
  for (const auto &r : touched.ranges) {
    const auto from = static_cast<std::ptrdiff_t>(r.base);
    const auto to = static_cast<std::ptrdiff_t>(r.base + (r.end - r.begin));
    const auto offset = static_cast<std::uint32_t>(r.begin);
    result.patch.push_back({offset, Bytes(bytes.begin() + from, bytes.begin() + to)});
    if (withUndo)
      result.undo.push_back({offset, Bytes(undoBytes.begin() + from, undoBytes.begin() + to)});
  }
  return result;
}

} // namespace tirvol
