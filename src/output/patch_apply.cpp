#include "output/patch_apply.h"

#include <algorithm>
#include <cstring>

#include "core/bytes.h"

namespace tirvol {

std::optional<std::uint64_t> firstUndoMismatch(ByteView image, const std::vector<DifBlock> &undo) {
  for (const auto &block : undo) {
    const std::uint64_t start = block.offset;
    if (start >= image.size())
      continue;
    const std::uint64_t len = std::min<std::uint64_t>(block.data.size(), image.size() - start);
    for (std::uint64_t i = 0; i < len; ++i)
      if (image[start + i] != block.data[i])
        return start + i;
  }
  return std::nullopt;
}

std::optional<std::string> pairMismatch(const std::vector<DifBlock> &patch,
                                        const std::vector<DifBlock> &undo) {
  if (patch.size() != undo.size())
    return "в патче блоков " + std::to_string(patch.size()) + ", в патче отмены " +
           std::to_string(undo.size());
  for (std::size_t i = 0; i < patch.size(); ++i)
    if (patch[i].offset != undo[i].offset || patch[i].data.size() != undo[i].data.size())
      return "блок " + std::to_string(i + 1) + " патча (0x" + hexUpper(patch[i].offset) + ", " +
             std::to_string(patch[i].data.size()) + " байт) и патча отмены (0x" +
             hexUpper(undo[i].offset) + ", " + std::to_string(undo[i].data.size()) +
             " байт) различаются";
  return std::nullopt;
}

ApplyResult applyBlocks(Bytes &image, const std::vector<DifBlock> &blocks) {
  ApplyResult result;
  std::uint64_t needed = image.size();
  for (const auto &block : blocks)
    needed = std::max<std::uint64_t>(needed, std::uint64_t{block.offset} + block.data.size());
  if (needed > kMaxImageSize) {
    result.error =
        "патч выходит за пределы " + std::string(kMaxImageSizeText) + " (до 0x" +
        hexUpper(static_cast<std::uint32_t>(std::min<std::uint64_t>(needed, 0xFFFFFFFF))) + ")";
    return result;
  }
  image.resize(static_cast<std::size_t>(needed), 0);
  for (const auto &block : blocks) {
    if (!block.data.empty())
      std::memcpy(image.data() + block.offset, block.data.data(), block.data.size());
    ++result.applied;
  }
  result.ok = true;
  return result;
}

} // namespace tirvol
