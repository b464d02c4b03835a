#include "output/patch_apply.h"

#include <algorithm>
#include <cstring>

#include "core/bytes.h"

namespace tirvol {

std::optional<std::uint64_t> firstUndoMismatch(ByteView image, const std::vector<DifBlock> &undo) {
  for (const auto &block : undo) {
    const std::uint64_t start = block.offset;
    // Past the image's end the original held nothing: a save's undo patch has zeros there.
    // Other bytes mean the patch was made from a longer image than this one.
    for (std::uint64_t i = 0; i < block.data.size(); ++i)
      if (start + i < image.size() ? image[start + i] != block.data[i] : block.data[i] != 0)
        return std::min<std::uint64_t>(start + i, image.size());
  }
  return std::nullopt;
}

Outcome checkUndoPair(const std::vector<DifBlock> &patch, const std::vector<DifBlock> &undo) {
  if (patch.size() != undo.size())
    return Outcome::refused("в патче блоков " + std::to_string(patch.size()) + ", в патче отмены " +
                            std::to_string(undo.size()));
  for (std::size_t i = 0; i < patch.size(); ++i)
    if (patch[i].offset != undo[i].offset || patch[i].data.size() != undo[i].data.size())
      return Outcome::refused("блок " + std::to_string(i + 1) + " патча (0x" +
                              hexUpper(patch[i].offset) + ", " +
                              std::to_string(patch[i].data.size()) + " байт) и патча отмены (0x" +
                              hexUpper(undo[i].offset) + ", " +
                              std::to_string(undo[i].data.size()) + " байт) различаются");
  return Outcome::done();
}

namespace {

// The image as a vector or as the editor's buffer: both grow the same way.
template <class Image> BlocksApplied applyTo(Image &image, const std::vector<DifBlock> &blocks) {
  BlocksApplied result;
  // In the order of their offsets, each block must start inside what the image and the
  // blocks before it cover (up to the next 16-byte group: a save's growth block starts
  // there). A block further out would leave zeros between, bytes no patch wrote: it is no
  // patch of this image, or its offset lies.
  std::vector<std::size_t> order(blocks.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return blocks[a].offset < blocks[b].offset;
  });
  std::uint64_t needed = image.size();
  for (const std::size_t i : order) {
    const DifBlock &block = blocks[i];
    const std::uint64_t reach = (needed + 15) / 16 * 16;
    if (block.offset > reach) {
      result.status = Status::Refused;
      result.text = "блок " + std::to_string(i + 1) + " из " + std::to_string(blocks.size()) +
                    " (смещение 0x" + hexUpper(block.offset) + ", " +
                    std::to_string(block.data.size()) + " байт) начинается за концом образа (" +
                    std::to_string(needed) + " байт): образ вырос бы на " +
                    std::to_string(block.offset - needed) + " байт нулей";
      return result;
    }
    needed = std::max<std::uint64_t>(needed, std::uint64_t{block.offset} + block.data.size());
  }
  if (needed > kMaxImageSize) {
    result.status = Status::Refused;
    result.text =
        "патч выходит за пределы " + std::string(kMaxImageSizeText) + " (до 0x" +
        hexUpper(static_cast<std::uint32_t>(std::min<std::uint64_t>(needed, 0xFFFFFFFF))) + ")";
    return result;
  }
  image.resize(static_cast<std::size_t>(needed), 0);
  for (const auto &block : blocks) {
    if (!block.data.empty())
      std::memcpy(image.data() + block.offset, block.data.data(), block.data.size());
    ++result.count;
  }
  return result;
}

} // namespace

BlocksApplied applyBlocks(Bytes &image, const std::vector<DifBlock> &blocks) {
  return applyTo(image, blocks);
}

BlocksApplied applyBlocks(ImageBuffer &image, const std::vector<DifBlock> &blocks) {
  return applyTo(image, blocks);
}

} // namespace tirvol
