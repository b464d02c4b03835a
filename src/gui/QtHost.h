#pragma once
// The window's Host: Qt file dialogs and message boxes owned by the main window, repaints
// and event-loop turns of that window. A test (or the unattended run) can hand in another
// Host that answers the dialogs, messages and questions instead; repainting and yielding
// always stay real, so the widgets behave as they do for a user.

#include <QString>

class QWidget;

#include <string>
#include <vector>

#include "FileDialogs.h"
#include "core/Host.h"

namespace tirvol {

class MainWindow;

// "desc|pattern|desc|pattern" → Qt's "desc (pattern);;desc (pattern)". A pattern list with
// ";" between patterns gets Qt's spaces; a description that already ends in "(pattern)" is
// not given the pattern twice; a description without a pattern is left out.
[[nodiscard]] QString qtFileFilter(const std::string &filter);
// path with "." + ext appended when its file name has no extension (ext empty: unchanged).
[[nodiscard]] std::string withDefaultExtension(const std::string &path, const std::string &ext);

// Places a dialog over the middle of the window (kept on the window's screen).
void centreOnWindow(QWidget &dialog, const QWidget &window);

// The application's title, used for message boxes given no caption.
inline constexpr const char *kAppTitle = "TirvolX100";

class QtHost : public Host {
public:
  // answers: when given, takes the file dialogs, messages and questions.
  QtHost(MainWindow &window, Host *answers = nullptr) : window_(window), answers_(answers) {}

  std::string fileDialog(FilePurpose purpose, const std::string &suggestedName) override;
  void message(const std::string &text, const std::string &caption, Icon icon) override;
  bool ask(const std::string &text, const std::string &caption) override;
  bool offer(const std::string &text, const std::string &caption,
             const std::string &action) override;
  void redraw() override;
  void yieldEvents() override;

  // What the last file dialog was for (its title, folder and suggested name), whoever
  // answered it.
  [[nodiscard]] const FileDialogPlan &lastFileDialog() const { return lastPlan_; }
  // The open dialog for another image to edit (the one the window has open stays until the
  // answer); "" when cancelled.
  std::string chooseImage();
  // Messages shown between beginMessageBatch and endMessageBatch are gathered and shown
  // together in one box, in their order, with informative (when not empty) as its second
  // line; a dialog or question in between shows what was gathered first.
  void beginMessageBatch();
  void endMessageBatch(const std::string &informative = {});
  // Hands the dialogs to another Host, or (nullptr) back to the real ones.
  void setAnswers(Host *answers) { answers_ = answers; }

private:
  struct Pending {
    std::string text;
    std::string caption;
    Icon icon;
  };
  void flushMessages(const std::string &informative = {});
  std::string runFileDialog(const FileDialogPlan &plan, const std::string &filter,
                            const std::string &defaultExt);

  MainWindow &window_;
  FileDialogPlan lastPlan_;
  bool batching_ = false;
  std::vector<Pending> pending_;
  Host *answers_;
};

} // namespace tirvol
