// An arbitrary edit script on the sample image with its map, then the save's encoding and the
// patch: the patch, written out and read back, applied to the original gives the edited image;
// the undo patch applied to that gives the original back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzHost.h"
#include "app/Editor.h"
#include "cli/edits.h"
#include "output/encode.h"
#include "output/patch.h"
#include "output/patch_apply.h"
#include "support.h"

using namespace tirvol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const auto &sample = fuzz::sampleFiles();
  fuzz::FuzzHost host;
  Editor editor(host, fuzz::workDir());
  editor.startUp(sample.imagePath);
  editor.confirmLanguage();
  (void)cli::runEditText(editor, std::string_view(reinterpret_cast<const char *>(data), size));
  (void)SetUpdate(editor.fw, editor.model, [&host] { host.yieldEvents(); });

  const Bytes &original = sample.image;
  const ByteView edited(editor.fw.bin.data(), editor.fw.bin.size());
  const DiffResult diff = diffImages(original, edited);
  const PatchBlocks patch = parseDif(buildDif(diff.patch));
  const PatchBlocks undo = parseDif(buildDif(diff.undo));
  if (!patch.ok() || !undo.ok())
    fuzz::fail("a patch written by the editor does not read back");
  Bytes image = original;
  if (!applyBlocks(image, patch.blocks).ok() ||
      !std::equal(image.begin(), image.end(), edited.begin(), edited.end()))
    fuzz::fail("the patch applied to the original is not the edited image");
  if (firstUndoMismatch(original, undo.blocks))
    fuzz::fail("the original does not hold its own undo patch");
  if (!applyBlocks(image, undo.blocks).ok() ||
      !std::equal(original.begin(), original.end(), image.begin()))
    fuzz::fail("the undo patch does not restore the original");
  return 0;
}
