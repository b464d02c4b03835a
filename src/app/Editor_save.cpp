// "Сохранить": the encoder writes the key tree into the image, then the patch pair or the
// whole image is written where the save dialog says.
//
// The image in memory stays the image as opened: the encoder journals every range it
// overwrites, and once the files are written (or the dialog was cancelled, or the save
// refused) the journal puts those bytes back and cuts the image to its length. So the
// analysis after a save sees none of the new blocks, and every save of a session writes what
// a single save of the current tree over the file on disk writes. The journal holds only the
// bytes the save overwrote, never a second copy of the image; and since nothing else differs
// from the file, the patch is made by comparing those ranges alone.
#include "app/Editor.h"

#include "app/asking.h"
#include "core/files.h"
#include "output/blocks.h"
#include "output/encode.h"
#include "output/patch.h"

namespace tirvol {

void Editor::save(const std::optional<std::string> &path) {
  // A save during the analysis would grow the image under the running search.
  if (saving_ || analysing_ || !form.saveEnabled)
    return;
  saving_ = true;
  form.saveEnabled = false;
  // A save abandoned by what it throws (memory ran out) leaves the image as opened and the
  // button enabled, as one that ended does: the edits can still be saved.
  struct Abandoned {
    Editor &editor;
    bool encoded = false; // the image holds the encoder's bytes
    bool ended = false;
    explicit Abandoned(Editor &e) : editor(e) {}
    Abandoned(const Abandoned &) = delete;
    Abandoned &operator=(const Abandoned &) = delete;
    ~Abandoned() {
      if (ended)
        return;
      if (encoded)
        restoreImage(editor.fw, editor.lastEncode_);
      editor.lastEncode_.journal = {};
      editor.form.saveEnabled = true;
      editor.saving_ = false;
    }
  } abandoned(*this);
  host_.redraw();
  lastSave_ = SaveOutcome{};
  lastEncode_ = EncodeReport{};
  lastDropped_.clear();
  const auto changed = imageChangedOnDisk();
  if (endWatchAtSave_ && watch_)
    watch_->stop();
  if (changed) {
    // The patch would pair the new bytes with bytes this session never saw.
    lastSave_.status = Status::Failed;
    lastSave_.text = *changed;
    lastSave_.where = fw.binPath;
    host_.message("Сохранение отменено: " + *changed +
                      ". Патч к байтам, которые не открывались, не записывается; правки "
                      "остаются в окне.",
                  "", Icon::Critical);
  } else if (imageOpen()) {
    lastDropped_ = droppedEdits();
    const YieldFn yield = [this] { host_.yieldEvents(); };
    lastEncode_ = SetUpdate(fw, model, yield);
    abandoned.encoded = true;
    // The numbers the save needs lie past the language's own table: moving the table is the
    // user's choice (Нет keeps the refusal).
    if (!lastEncode_.ok() && lastEncode_.tableMove && lastEncode_.tableMove->to >= 0 &&
        host_.ask(moveTableQuestion(fw, *lastEncode_.tableMove), kMoveTableCaption)) {
      restoreImage(fw, lastEncode_);
      lastEncode_ = SetUpdate(fw, model, yield, true);
    }
    for (const std::string &warning : lastEncode_.warnings)
      host_.message(warning, "", Icon::Warning);
    // The file on disk holds the bytes opened, and so does the image wherever the encoder did
    // not write, unless files were inserted into it at the opening: then all is compared.
    std::optional<std::vector<ByteRange>> written;
    if (fw.addBinPos.size() <= 1 && opened_ && lastEncode_.sizeBefore == opened_->size) {
      written.emplace();
      for (const WrittenRange &r : lastEncode_.journal)
        written->push_back({static_cast<std::uint64_t>(r.offset), r.before.size()});
    }
    const std::vector<ByteRange> *mayDiffer = written ? &*written : nullptr;
    if (!lastEncode_.ok()) {
      host_.message(lastEncode_.text, "", Icon::Critical);
    } else {
      lastSave_ = saveAsking(fw, host_, path, model.mapPath, mayDiffer);
    }
    if (lastSave_.ok() && !lastSave_.keptOpened.empty())
      continueOnSavedImage();
    else
      restoreImage(fw, lastEncode_);
    abandoned.encoded = false;
    lastEncode_.journal = {};
    form.status[0] = "Комментарий";
  }
  noteSave();
  noteDropped();
  form.saveEnabled = true;
  saving_ = false;
  abandoned.ended = true;
  host_.redraw();
}

void Editor::continueOnSavedImage() {
  // The whole image was saved over the file it was opened from, whose old bytes are kept as
  // NAME.bak: the session goes on from the image as saved, as if it had been opened now, so
  // the next save puts its blocks behind these and its patch holds only what differs from
  // the new file. The watch on the old file heard it moved: a new one watches the new file.
  watch_ = FileWatch::start(fw.binPath);
  if (const auto stamp = fileStamp(fw.binPath))
    rememberOpenedImage(*stamp, false); // the bytes saved vouch, not the file
  fw.blockMarkers = firstAndLastBlockMarker(fw.bin);
  form.hasAddedBlocks = (*fw.blockMarkers)[0] >= 0;
  if (const auto count = readBE32(fw.bin, std::int64_t{fw.textTablePos} - 4))
    fw.textCount = *count; // raised by the save
  host_.notice("Прежний образ сохранён как " + lastSave_.keptOpened);
}

void Editor::noteDropped() {
  if (lastDropped_.empty())
    return;
  const std::string count = std::to_string(lastDropped_.size());
  if (lastSave_.status == Status::Unchanged)
    form.done = "Не записано: все правки такие, что сохранение их не переносит (" + count + ")";
  else
    form.done += "; не сохранится правок: " + count;
  // Each one also goes to the host as a notice (tirvol: a "tirvol:" line on standard error).
  for (const std::string &why : lastDropped_) {
    form.doneTooltip += (form.doneTooltip.empty() ? "" : "\n") + why;
    host_.notice(why);
  }
}

} // namespace tirvol
