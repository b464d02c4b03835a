// The image file as it was opened. A patch holds the bytes of the file on disk beside the new
// ones, so a file another program changed since the opening would give a patch that matches
// neither image: the save checks the file first and refuses then. A file the system says no
// one has written since it was read is not read again; any other is compared by its digest.
#include "app/Editor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "core/files.h"
#include "output/blocks.h"
#include "output/freespace.h"

namespace tirvol {

namespace {

// A digest of the bytes in which a change anywhere changes it: four lanes of 64-bit words,
// each word mixed in by xor and an odd multiplier, then the lanes and the length mixed. Fed in
// pieces whose sizes (all but the last) are multiples of 32, it gives what the whole gives.
// Images are megabytes, read once at the opening and again before every save: a byte at a
// time this would cost more than reading them.
class Digest {
public:
  void add(ByteView bytes) {
    constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
    std::size_t i = 0;
    for (; i + 32 <= bytes.size(); i += 32)
      for (std::size_t k = 0; k < 4; ++k) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes.data() + i + 8 * k, 8);
        lanes_[k] = (lanes_[k] ^ w) * kOdd;
      }
    for (; i < bytes.size(); ++i)
      lanes_[0] = (lanes_[0] ^ bytes[i]) * kOdd;
    length_ += bytes.size();
  }
  [[nodiscard]] std::uint64_t value() const {
    std::uint64_t h = length_;
    for (const std::uint64_t lane : lanes_) {
      h = (h ^ lane) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 33;
    }
    return h;
  }

private:
  std::array<std::uint64_t, 4> lanes_{1, 2, 3, 4};
  std::uint64_t length_ = 0;
};

std::uint64_t digestOf(ByteView bytes) {
  Digest d;
  d.add(bytes);
  return d.value();
}

// Hands the file's bytes to `piece` start to end, a piece at a time through one buffer, never
// held whole beside the image; false when they cannot all be read.
// From `from` on.
template <typename Piece>
bool readInPieces(const FilePieces &file, Piece piece, std::uint64_t from = 0) {
  constexpr std::size_t kPiece = std::size_t{256} * 1024; // stays in the cache while used
  Bytes buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, file.size())));
  for (std::uint64_t at = from; at < file.size(); at += kPiece) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, file.size() - at));
    if (!file.read(at, std::span(buffer).first(n)))
      return false;
    piece(ByteView(buffer).first(n));
  }
  return true;
}

std::optional<std::uint64_t> digestOfFile(const std::string &path) {
  const auto file = FilePieces::open(path);
  Digest d;
  if (!file || !readInPieces(*file, [&d](ByteView piece) { d.add(piece); }))
    return std::nullopt;
  return d.value();
}

// The same file with the same length and times.
bool sameFileAndTimes(const FileStamp &a, const FileStamp &b) {
  return a.device == b.device && a.file == b.file && a.size == b.size && a.modified == b.modified &&
         a.changed == b.changed;
}

} // namespace

std::optional<Editor::OpenedRead> Editor::readOpenedFile(const FileStamp &stamp,
                                                         bool withDigest) const {
  // The opening's one pass over the whole image (the search for the blocks of earlier saves,
  // and the digest where one is kept) for a file whose pages cost more to enter into the
  // mapping than to read (Editor::openFirmware): the first kEnteredAtOnce bytes through the
  // mapping, the rest from the file. Until the image is written, its mapped pages are the
  // file's own: both hold the same bytes while it is the same file with the same length and
  // times. Otherwise the mapping is read after all.
  static_assert(kEnteredAtOnce >= std::size_t{kScanLimit} + 4);
  if (!fw.bin.mapped())
    return std::nullopt;
  BlockMarkerScan markers;
  Digest d;
  const auto add = [&](ByteView piece) {
    markers.add(piece);
    if (withDigest)
      d.add(piece);
  };
  const ByteView head = ByteView(fw.bin).first(std::min(kEnteredAtOnce, fw.bin.size()));
  if (head.size() < fw.bin.size()) {
    FileStamp now;
    const auto file = FilePieces::open(fw.binPath, &now);
    if (!file || !sameFileAndTimes(now, stamp) || file->size() != fw.bin.size())
      return std::nullopt;
    add(head);
    if (!readInPieces(*file, add, head.size()))
      return std::nullopt;
  } else {
    add(head);
  }
  OpenedRead read{markers.found(), std::nullopt};
  if (withDigest)
    read.digest = d.value();
  return read;
}

void Editor::rememberOpenedImage(const FileStamp &stamp, bool fromFile) {
  // A mapped image is the file's own pages until written: only a digest taken now keeps what
  // they held. The command line takes it only when neither the times nor a watch set before
  // the reading can tell (without it, a file they say was written since is taken as changed:
  // its runs last milliseconds); the window always, so that a file another program wrote and
  // then put back as it was is saved to.
  const bool withDigest = !fw.bin.mapped() || guardedMapping_ || (!settled(stamp) && !watch_);
  OpenedImage opened{fw.bin.size(), std::nullopt, stamp, std::nullopt};
  if (const auto read = fromFile ? readOpenedFile(stamp, withDigest) : std::nullopt) {
    opened.digest = read->digest;
    opened.markers = read->markers;
  } else if (withDigest) {
    opened.digest = digestOf(fw.bin);
  }
  opened_ = opened;
}

std::array<std::int64_t, 2> Editor::blockMarkersOfImage() const {
  // The opening's reading of the file found them, unless a file inserted since changed the
  // image.
  if (opened_ && opened_->markers && fw.addBinPos.size() <= 1 && fw.bin.size() == opened_->size)
    return *opened_->markers;
  return firstAndLastBlockMarker(fw.bin);
}

std::optional<std::string> Editor::imageChangedOnDisk() const {
  if (!imageOpen() || !opened_)
    return std::nullopt;
  // A page of the mapped file that another program cut short reads as zeros now.
  if (guardedMapping_ && mappingCutShort(fw.bin.data()))
    return "файл " + fw.binPath + " изменён на диске после открытия";
  // The same file, untouched since it was read: its bytes need not be read again. Its times
  // tell that for a file written well before it was opened; for one written a moment before
  // (a fresh download) the watch set before it was read tells, when it heard nothing and the
  // file is still the same one with the same length and times.
  if (const auto now = fileStamp(fw.binPath); now) {
    if (unchangedSince(opened_->stamp, *now))
      return std::nullopt;
    const FileStamp &then = opened_->stamp;
    if (watch_ && sameFileAndTimes(then, *now) && watch_->quiet())
      return std::nullopt;
  }
  const auto size = fileSize(fw.binPath);
  if (!size)
    return "файл " + fw.binPath + " больше не читается";
  bool same = *size == opened_->size && opened_->digest.has_value();
  if (same && *size > 0) {
    const auto digest = digestOfFile(fw.binPath);
    same = digest && *digest == opened_->digest;
  }
  if (same)
    return std::nullopt;
  return "файл " + fw.binPath + " изменён на диске после открытия";
}

bool Editor::checkImageOnDisk() {
  const auto changed = imageChangedOnDisk();
  if (changed) {
    form.done = "Внимание: " + *changed + " — патч к нему записан не будет";
    form.doneTooltip = form.done;
  } else if (form.done.starts_with("Внимание: ")) {
    form.done.clear(); // back as it was opened
    form.doneTooltip.clear();
  }
  return !changed;
}

} // namespace tirvol
