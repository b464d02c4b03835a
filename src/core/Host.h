#pragma once
// Everything the platform does for the editor: file dialogs, message boxes, questions,
// repainting and yielding to the event loop. The Qt window implements it with real dialogs,
// `tirvol` answers from its options, tests answer from a script.
//
// All strings passing through Host are UTF-8 (the window's own Russian texts, paths).

#include <string>

namespace tirvol {

enum class Icon { None, Information, Question, Warning, Critical };

// What a file dialog is for. Its filter, whether it opens or saves, and in the window its
// title and starting folder follow from it.
enum class FilePurpose {
  OpenImage,  // the image to edit
  InsertFile, // a file the map inserts into the image
  WriteMap,   // where "Сохранить mnu" writes the map of an image without a version
  FindMap,    // the map of this version, not found where it was looked for
  SavePatch,  // "Сохранить": a patch or the whole image
  SaveImage,  // "Сохранить" of an image with inserted files: the whole image only
  PortImage,  // the image of another version whose map is carried to this one
  PortMap,    // that version's map
};

// The file types a dialog offers: description and pattern pairs joined by "|", e.g.
// "Прошивки|*.bin|Все файлы|*.*".
[[nodiscard]] const char *fileFilter(FilePurpose purpose);
// The extension a name typed without one gets ("" for none).
[[nodiscard]] const char *defaultExtension(FilePurpose purpose);
// The dialog names a file to write, not one to read.
[[nodiscard]] bool savesFile(FilePurpose purpose);

class Host {
public:
  virtual ~Host() = default;

  // Asks for a file for purpose; suggestedName (a file name, no folder; "" for none) is
  // offered first. Returns the chosen path, or "" when cancelled. The save dialog never asks
  // before overwriting: the caller does.
  virtual std::string fileDialog(FilePurpose purpose, const std::string &suggestedName) = 0;
  // A message box with one OK button. An empty caption shows the application's title.
  virtual void message(const std::string &text, const std::string &caption, Icon icon) = 0;
  // A Yes/No question with the question icon; true for Yes.
  virtual bool ask(const std::string &text, const std::string &caption) = 0;
  // A message that also offers one thing to do next (action names it, as a button would):
  // true when the user chose it. Where no such button can be shown the message is all.
  virtual bool offer(const std::string &text, const std::string &caption,
                     const std::string & /*action*/) {
    message(text, caption, Icon::None);
    return false;
  }
  // A short note that is no message box: why an edit did nothing. The window shows it in the
  // status bar, `tirvol` as a "tirvol: " line on standard error.
  virtual void notice(const std::string & /*text*/) {}
  // Repaint the window from the editor's state.
  virtual void redraw() {}
  // Let the event loop run once (repaint included). Handlers may run from here.
  virtual void yieldEvents() {}
};

} // namespace tirvol
