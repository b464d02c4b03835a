#include <iostream>

#include "cli/Session.h"
#include "cli/commands.h"
#include "core/files.h"
#include "output/explain.h"
#include "output/patch_apply.h"

namespace tirvol::cli {

int cmdExplain(const Options &o) {
  Session s(o);
  s.host.quiet = true; // the opening's own messages are not what is asked for here
  if (int rc = s.open(); rc != kDone)
    return rc;
  if (int rc = s.confirm(); rc != kDone)
    return rc;
  const auto data = readFileBytes(o.patch, kMaxPatchedSize * 2);
  if (!data) {
    std::cerr << "Не удалось прочитать патч: " << o.patch << '\n';
    return kFileError;
  }
  const auto parsed = parseDif(*data);
  if (!parsed.blocks) {
    std::cerr << "Патч " << o.patch << " повреждён: " << parsed.error << '\n';
    return kRefused;
  }
  Bytes patched = s.editor->fw.bin;
  const auto applied = applyBlocks(patched, *parsed.blocks);
  if (!applied.ok) {
    std::cerr << "Патч не применён: " << applied.error << '\n';
    return kRefused;
  }
  std::cout << "Патч " << o.patch << ": блоков " << parsed.blocks->size() << '\n';
  std::cout << explanationText(explainPatch(s.editor->fw, s.editor->model, patched));
  return kDone;
}

} // namespace tirvol::cli
