#pragma once
// The window run without a user, for the screenshot and the start-up benchmark: open an
// image, confirm the default language, wait until the trees are shown, then grab the window
// or just quit. Dialogs are cancelled, questions answered No, messages go to stderr, so the
// run never waits for anyone. With preview the phone preview is opened too (on the first
// item of the first key's menu when nothing is selected) and grabbed beside the screenshot.

#include <string>

namespace tirvol {

// Exit status: 0 done; 1 the image lists no language; 3 the image or the picture could not
// be read or written.
int runUnattended(const std::string &programDir, const std::string &image,
                  const std::string &screenshot, bool preview = false);

// Where the preview's picture goes beside the screenshot: "shot.png" gives
// "shot-preview.png"; a name without ".png" gets "-preview.png" appended.
[[nodiscard]] std::string previewScreenshotPath(const std::string &screenshot);

} // namespace tirvol
