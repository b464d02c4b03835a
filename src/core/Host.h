#pragma once
// Everything the platform does for the editor: file dialogs, message boxes, questions,
// repainting and yielding to the event loop. The Qt window implements it with real dialogs,
// `tirvol` answers from its options, tests answer from a script.
//
// All strings passing through Host are UTF-8 (the window's own Russian texts, paths).

#include <string>

namespace tirvol {

enum class Icon { None, Information, Question, Warning, Critical };

class Host {
public:
  virtual ~Host() = default;

  // filter: description and pattern pairs joined by "|", e.g. "Прошивки|*.bin|Все файлы|*.*".
  // defaultExt: added to a name typed without extension ("" for none). openMode: open or save
  // dialog. Returns the chosen path, or "" when cancelled. The save dialog never asks before
  // overwriting: the caller does.
  virtual std::string fileDialog(const std::string &filter, const std::string &defaultExt,
                                 bool openMode) = 0;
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
