#include <algorithm>
#include <cstring>
#include <string_view>

#include "output/patch.h"

namespace tirvol {

namespace {

constexpr char kDifMagic[] = "SPFDSGHAPanelVoyagerX100"; // 24 characters
constexpr char kBlockMagic[] = "FBLKNORD";               // 8 characters
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kBlockHeaderSize = 16;
constexpr std::size_t kGroup = 16;
constexpr std::size_t kChunk = 0x10000;
constexpr std::uint64_t kMaxOffset = 0x80000000u; // images stay well below 2 GiB

void putLE32(Bytes &out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t getLE32(ByteView in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | in[at + static_cast<std::size_t>(i)];
  return v;
}

bool equalRange(ByteView a, ByteView b, std::size_t from, std::size_t to) {
  return to <= from || std::memcmp(a.data() + from, b.data() + from, to - from) == 0;
}

// The undo data of a run: the original's bytes, zeros where the run passes its end.
Bytes originalBytes(ByteView original, std::size_t from, std::size_t to) {
  Bytes out(to - from, 0);
  if (from < original.size())
    std::memcpy(out.data(), original.data() + from, std::min(to, original.size()) - from);
  return out;
}

} // namespace

DiffResult diffImages(ByteView original, ByteView edited) {
  DiffResult result;
  const std::size_t nf = original.size();
  const std::size_t ne = edited.size();
  // Only what both hold can be compared; a patch cannot shorten the file.
  const std::size_t common = std::min(nf, ne);

  auto emit = [&](std::size_t from, std::size_t to) {
    result.patch.push_back({static_cast<std::uint32_t>(from),
                            Bytes(edited.begin() + static_cast<std::ptrdiff_t>(from),
                                  edited.begin() + static_cast<std::ptrdiff_t>(to))});
    result.undo.push_back({static_cast<std::uint32_t>(from), originalBytes(original, from, to)});
  };

  bool open = false;
  std::size_t runStart = 0;
  std::size_t pos = 0;
  // Whole groups, where "differs" is plain inequality of the 16 bytes.
  const std::size_t wholeGroups = common / kGroup * kGroup;
  while (pos < common) {
    // Between runs, equal bytes are passed over at once, up to the group that holds the next
    // difference; the result is the same as walking their groups, since no run is open and
    // none can start inside them. The 64 KiB chunks are the first stride of that pass.
    if (!open && pos < wholeGroups) {
      std::size_t next = pos;
      while (next % kChunk == 0 && next + kChunk <= wholeGroups &&
             equalRange(original, edited, next, next + kChunk))
        next += kChunk;
      next = firstDifference(original, edited, next, wholeGroups) / kGroup * kGroup;
      if (next > pos) {
        pos = next;
        continue;
      }
    }
    // A group is compared up to the file's end; when the edited image goes on past the end
    // within the last group, those bytes are new and the group counts as changed.
    const std::size_t groupEnd = std::min(pos + kGroup, nf);
    const std::size_t compared = std::min(groupEnd, ne);
    const bool differs = !equalRange(original, edited, pos, compared) ||
                         (groupEnd == nf && nf % kGroup != 0 && ne > nf);
    if (differs && !open) {
      open = true;
      runStart = pos;
    } else if (!differs && open) {
      open = false;
      emit(runStart, pos);
    }
    pos += kGroup;
  }
  // A run at the end carries the whole last group of the edited image.
  if (open)
    emit(runStart, std::min(pos, ne));

  // Bytes beyond the file (rounded up to a group) form one block; undo holds zeros for them.
  const std::size_t a = (nf + kGroup - 1) / kGroup * kGroup;
  if (ne > a)
    emit(a, ne);
  return result;
}

std::optional<DiffResult> diffImagesInPieces(std::uint64_t originalSize, const PieceReader &read,
                                             ByteView edited,
                                             const std::vector<ByteRange> *mayDiffer) {
  // Pieces start on group boundaries, so each is cut into the same groups as the whole. All
  // but the last lie inside both images; the last holds what is left of them, where the
  // short group at the original's end and the growth block are found as in diffImages.
  constexpr std::size_t kPiece = std::size_t{256} * 1024; // stays in the cache while it is compared
  static_assert(kPiece % kGroup == 0 && kPiece % kChunk == 0);
  // Where the original is the longer one, it is read (and compared) only as far as the edited
  // image goes: diffImages finds the same blocks then, none of which reaches further.
  const std::size_t used =
      static_cast<std::size_t>(std::min<std::uint64_t>(originalSize, edited.size()));
  const std::size_t whole = used / kPiece;
  // A run open at the end of one piece goes on in the next when that piece's first group
  // differs too: the two blocks are one. The growth block stays apart, as in diffImages.
  const std::uint64_t grownFrom = (originalSize + kGroup - 1) / kGroup * kGroup;
  DiffResult result;
  auto append = [&](DiffResult &&part, std::size_t base) {
    for (std::size_t i = 0; i < part.patch.size(); ++i) {
      DifBlock &p = part.patch[i];
      DifBlock &u = part.undo[i];
      const std::size_t at = base + p.offset;
      if (p.offset == 0 && at < grownFrom && !result.patch.empty() &&
          result.patch.back().offset + result.patch.back().data.size() == at) {
        auto &joined = result.patch.back().data;
        joined.insert(joined.end(), p.data.begin(), p.data.end());
        auto &joinedUndo = result.undo.back().data;
        joinedUndo.insert(joinedUndo.end(), u.data.begin(), u.data.end());
        continue;
      }
      p.offset = u.offset = static_cast<std::uint32_t>(at);
      result.patch.push_back(std::move(p));
      result.undo.push_back(std::move(u));
    }
  };
  // The whole pieces to compare: all, or those that hold a byte of a range that may differ.
  // A piece left out holds equal bytes only, so no run is open at its start or its end, and
  // its neighbours' runs end or start at its edges as they do when it is compared.
  std::vector<bool> compare(whole, mayDiffer == nullptr);
  if (mayDiffer)
    for (const ByteRange &r : *mayDiffer)
      for (std::uint64_t k = r.offset / kPiece;
           r.length > 0 && k < whole && k * kPiece < r.offset + r.length; ++k)
        compare[static_cast<std::size_t>(k)] = true;
  Bytes piece(kPiece);
  for (std::size_t k = 0; k < whole; ++k) {
    if (!compare[k])
      continue;
    const std::size_t base = k * kPiece;
    if (!read(base, piece))
      return std::nullopt;
    append(diffImages(piece, edited.subspan(base, kPiece)), base);
  }
  const std::size_t base = whole * kPiece;
  piece.resize(used - base);
  if (!read(base, piece))
    return std::nullopt;
  append(diffImages(piece, edited.subspan(base)), base);
  return result;
}

Bytes buildDif(const std::vector<DifBlock> &blocks) {
  Bytes out(kDifMagic, kDifMagic + 24);
  putLE32(out, 0);
  putLE32(out, static_cast<std::uint32_t>(blocks.size()));
  for (const auto &block : blocks) {
    out.insert(out.end(), kBlockMagic, kBlockMagic + 8);
    putLE32(out, static_cast<std::uint32_t>(block.data.size() + 4));
    putLE32(out, block.offset);
    out.insert(out.end(), block.data.begin(), block.data.end());
  }
  return out;
}

namespace {

std::string hexOffset(std::uint32_t v) { return "0x" + hexUpper(v); }

// What no save writes and no reader can apply one way only: a block without data, and
// blocks that overlap (which of them wins would depend on the reader). Blocks out of order
// or at any alignment are fine where they do not overlap.
Outcome ambiguousBlocks(const std::vector<DifBlock> &blocks) {
  const std::string of = " из " + std::to_string(blocks.size());
  std::vector<std::size_t> order(blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    order[i] = i;
    if (blocks[i].data.empty())
      return Outcome::refused("блок " + std::to_string(i + 1) + of + " (смещение " +
                              hexOffset(blocks[i].offset) + ") без байтов данных");
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return blocks[a].offset < blocks[b].offset;
  });
  for (std::size_t k = 1; k < order.size(); ++k) {
    const DifBlock &before = blocks[order[k - 1]];
    const DifBlock &after = blocks[order[k]];
    if (std::uint64_t{after.offset} < std::uint64_t{before.offset} + before.data.size()) {
      const auto [first, second] = std::minmax(order[k - 1], order[k]);
      return Outcome::refused(
          "блоки " + std::to_string(first + 1) + " и " + std::to_string(second + 1) + of +
          " перекрываются: " + hexOffset(before.offset) + "–" +
          hexOffset(before.offset + static_cast<std::uint32_t>(before.data.size()) - 1) + " и " +
          hexOffset(after.offset) + "–" +
          hexOffset(after.offset + static_cast<std::uint32_t>(after.data.size()) - 1));
    }
  }
  return {};
}

} // namespace

PatchBlocks parseDif(ByteView file) {
  if (file.size() < kHeaderSize || std::memcmp(file.data(), kDifMagic, 24) != 0)
    return Outcome::refused<PatchBlocks>(
        "это не файл патча: нет заголовка SPFDSGHAPanelVoyagerX100");
  const std::uint32_t count = getLE32(file, 28);
  std::vector<DifBlock> blocks;
  // The count is checked against the bytes that are there, not trusted for the allocation.
  blocks.reserve(std::min<std::size_t>(count, (file.size() - kHeaderSize) / kBlockHeaderSize));
  std::size_t at = kHeaderSize;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string which = "блок " + std::to_string(i + 1) + " из " + std::to_string(count);
    if (file.size() - at < kBlockHeaderSize)
      return Outcome::refused<PatchBlocks>(which + ": файл кончается раньше");
    if (std::memcmp(file.data() + at, kBlockMagic, 8) != 0)
      return Outcome::refused<PatchBlocks>(which + ": нет метки FBLKNORD (смещение в файле " +
                                           std::to_string(at) + ")");
    const std::uint32_t length = getLE32(file, at + 8);
    const std::uint32_t offset = getLE32(file, at + 12);
    if (length < 4)
      return Outcome::refused<PatchBlocks>(which + ": длина " + std::to_string(length) +
                                           " меньше 4");
    const std::size_t dataSize = length - 4u;
    if (file.size() - at - kBlockHeaderSize < dataSize)
      return Outcome::refused<PatchBlocks>(which + ": длина " + std::to_string(length) +
                                           " выходит за конец файла");
    if (std::uint64_t{offset} + dataSize > kMaxOffset)
      return Outcome::refused<PatchBlocks>(which + ": смещение " + std::to_string(offset) +
                                           " за пределами 2 ГиБ");
    const auto *data = file.data() + at + kBlockHeaderSize;
    blocks.push_back({offset, Bytes(data, data + dataSize)});
    at += kBlockHeaderSize + dataSize;
  }
  if (at != file.size())
    return Outcome::refused<PatchBlocks>("после " + std::to_string(count) +
                                         " блоков в файле остаются лишние байты");
  if (Outcome ambiguous = ambiguousBlocks(blocks); !ambiguous)
    return Outcome::refused<PatchBlocks>(std::move(ambiguous.text));
  PatchBlocks result;
  result.blocks = std::move(blocks);
  return result;
}

std::string undoPathFor(const std::string &patchPath) {
  constexpr std::string_view kDif = ".dif";
  const bool dif = patchPath.size() > kDif.size() && patchPath.ends_with(kDif) &&
                   patchPath[patchPath.size() - kDif.size() - 1] != '/' &&
                   patchPath[patchPath.size() - kDif.size() - 1] != '\\';
  return (dif ? patchPath.substr(0, patchPath.size() - kDif.size()) : patchPath) + "_cancel.dif";
}

std::string partPathFor(const std::string &path, std::size_t i) {
  if (i == 0)
    return path;
  const std::string stem = path.size() >= 4 ? path.substr(0, path.size() - 4) : std::string();
  return stem + "_" + std::to_string(i + 1) + ".bin";
}

} // namespace tirvol
