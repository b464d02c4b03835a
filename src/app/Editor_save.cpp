// "Сохранить": the encoder writes the key tree into the image, then the patch pair or the
// whole image is written where the save dialog says.
//
// The image in memory stays the image as opened: the encoder journals every range it
// overwrites, and once the files are written (or the dialog was cancelled, or the save
// refused) the journal puts those bytes back and cuts the image to its length. So the
// analysis after a save sees none of the new blocks, and every save of a session writes what
// a single save of the current tree over the file on disk writes. The journal holds only the
// bytes the save overwrote, never a second copy of the image.
#include "app/Editor.h"

#include "output/encode.h"
#include "output/patch.h"

namespace tirvol {

void Editor::Command1_Click() {
  // A save during the analysis would grow the image under the running search.
  if (saving_ || analysing_ || !form.command1Enabled)
    return;
  saving_ = true;
  form.command1Enabled = false;
  host_.redraw();
  lastSave_ = SaveOutcome{};
  lastEncode_ = EncodeReport{};
  if (imageOpen()) {
    lastEncode_ = SetUpdate(fw, model, &host_);
    for (const std::string &warning : lastEncode_.warnings)
      host_.message(warning, "", Icon::Warning);
    if (lastEncode_.refusal)
      host_.message(*lastEncode_.refusal, "", Icon::Critical);
    else
      lastSave_ = saveDif(fw, host_, model.mapPath);
    restoreImage(fw, lastEncode_);
    lastEncode_.journal = {};
    form.status[0] = "Комментарий";
  }
  noteSave();
  form.command1Enabled = true;
  saving_ = false;
  host_.redraw();
}

} // namespace tirvol
