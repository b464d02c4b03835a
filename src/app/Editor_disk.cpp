// The image file as it was opened. A patch holds the bytes of the file on disk beside the new
// ones, so a file another program changed since the opening would give a patch that matches
// neither image: the save checks the file first and refuses then.
#include "app/Editor.h"

#include "core/files.h"

namespace tirvol {

namespace {

// FNV-1a over the bytes: a change anywhere in the file changes it.
std::uint64_t digestOf(ByteView bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const std::uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

} // namespace

void Editor::rememberOpenedImage() { opened_ = OpenedImage{fw.bin.size(), digestOf(fw.bin)}; }

std::optional<std::string> Editor::imageChangedOnDisk() const {
  if (!imageOpen() || !opened_)
    return std::nullopt;
  const auto size = fileSize(fw.binPath);
  if (!size)
    return "файл " + fw.binPath + " больше не читается";
  bool same = *size == opened_->size;
  if (same && *size > 0) {
    const auto mapped = MappedFile::open(fw.binPath);
    same = mapped && digestOf(mapped->bytes()) == opened_->digest;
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
