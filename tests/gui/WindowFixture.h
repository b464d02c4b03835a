#pragma once
// The window on the built-in sample image: a temporary folder holding the image and its map
// (named after the image's version, so the folder serves as the program directory), a
// scripted Host answering the dialogs, and item-model testers watching both trees for as
// long as the window lives.

#include <QAbstractItemModelTester>
#include <QPoint>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MainWindow.h"
#include "ScriptedHost.h"
#include "core/bytes.h"

class QAbstractButton;
class QMessageBox;
class QTimer;
class QWidget;
class QTreeView;
class QTreeWidget;

namespace tirvol::test {

class SampleWindow {
public:
  SampleWindow();
  // The window goes before its folder: on Windows an image it maps holds its file, which
  // could not be removed with the folder.
  ~SampleWindow();
  SampleWindow(const SampleWindow &) = delete;
  SampleWindow &operator=(const SampleWindow &) = delete;

  [[nodiscard]] bool ready() const { return dir_.isValid() && written_; }
  [[nodiscard]] std::string dir() const { return dir_.path().toStdString(); }
  [[nodiscard]] std::string path(const std::string &name) const;
  [[nodiscard]] const std::string &image() const { return image_; }

  // Start-up with the open dialog answered by the sample image (or another image).
  void open(const std::string &imagePath = {});
  // open(), then a double-click on the languages list (the default entry).
  void openAndConfirm(const std::string &imagePath = {});

  template <class W> [[nodiscard]] W *widget(const char *name) const {
    return window->findChild<W *>(QString::fromLatin1(name));
  }
  [[nodiscard]] QTreeView *lmenu() const;
  [[nodiscard]] QTreeView *tMenu() const;
  [[nodiscard]] QTreeWidget *lstLengv() const;
  // Where the node with this key is drawn in the tree view (its parents expanded first).
  [[nodiscard]] QPoint pointOf(QTreeView *view, const std::string &key) const;
  [[nodiscard]] Node *node(const std::string &lmenuKey) const;
  // Keys of a lmenu node's children, in order.
  [[nodiscard]] std::vector<std::string> childKeys(const std::string &lmenuKey) const;
  // Keys of the rows the key tree draws under the lmenu node (opened, with its parents),
  // top to bottom, each found at its place in the view: what the user sees of childKeys.
  [[nodiscard]] std::vector<std::string> drawnChildKeys(const std::string &lmenuKey) const;
  // The caption as the title bar shows it: Qt's "[*]" mark as "*" while the tree is
  // modified, else nothing.
  [[nodiscard]] QString caption() const;
  // A left click in the view below its last row, where no item is.
  void clickEmptySpace(QTreeView *view) const;
  // The status bar's passing message (why the last command did nothing), UTF-8.
  [[nodiscard]] std::string statusMessage() const;
  // The open in-place editor's text ("" and false when none is open).
  [[nodiscard]] bool editorText(QString &text) const;

  ScriptedHost host;
  std::unique_ptr<MainWindow> window;

private:
  QTemporaryDir dir_;
  std::string image_;
  bool written_ = false;
  std::unique_ptr<QAbstractItemModelTester> lmenuTester_;
  std::unique_ptr<QAbstractItemModelTester> tMenuTester_;
};

// Runs act on the application's modal dialog once it is up; the caller then opens the dialog
// and waits in its event loop. The watch ends with the answer; delete it to end it sooner.
QTimer *whenModal(std::function<void(QWidget *)> act);

// The message box's button whose text (without its "&") is text; null when none.
QAbstractButton *buttonWithText(QMessageBox &box, const QString &text);

// Points the user's settings at a temporary folder for the rest of the run and installs Qt's
// Russian texts, as the program does at start. SampleWindow calls it; tests that make no
// window call it themselves.
void isolateSettings();

// The patch that one "Сохранить" writes on the sample as it opens (nothing when none was).
[[nodiscard]] std::optional<Bytes> patchOfOneSave();

// Types text into widget as a keyboard does: one key press and release per character, the
// character as the event's text (any letter, not only Latin; an emoji is one key).
void typeText(QWidget *widget, const QString &text);

// Windows-1251 form of a UTF-8 literal, for comparing node texts.
[[nodiscard]] std::string cp(const char *utf8);

} // namespace tirvol::test
