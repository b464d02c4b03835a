#pragma once
// The editor's window logic without a window: the form state the window shows, and the
// sequences behind its events (start-up, opening an image, choosing a language, the analysis,
// saving, the editing commands). The Qt window renders `form` and the trees and forwards its
// events here; `tirvol` drives the same calls from its options.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/mapport.h"
#include "app/OpenedTexts.h"
#include "core/Firmware.h"
#include "core/Host.h"
#include "core/files.h"
#include "core/filewatch.h"
#include "core/mapguard.h"
#include "map/loader.h"
#include "menus/Model.h"
#include "menus/UndoStack.h"
#include "menus/editing.h"
#include "output/encode.h"
#include "output/patch.h"

namespace tirvol {

// One entry of the languages list: key "b" + position, the language's name, and the offset of
// its text pointer table.
struct LanguageEntry {
  std::string key;  // "b0", "b1", ...
  std::string text; // Windows-1251
  std::int32_t tag = 0;
};

// What the analysis button does when pressed: run the analysis, or, once it ran, write the
// map it found.
enum class AnalysisButton { Analyse, WriteMap };

// The progress bar of a long job (the opening's insertion pass, the analysis).
struct Progress {
  bool visible = false;
  int percent = 0; // 0..100
};

// The controls whose hint the status bar's second panel shows while the pointer is over them
// (Background: over none of them).
enum class Control { InsideCheck, SaveButton, AddedBlocks, KeyTree, Background };

// What the window shows besides the trees. Texts are UTF-8.
struct FormState {
  std::string caption = "Моё меню";
  std::string label = "Ресурсы";
  std::vector<LanguageEntry> languages;
  int selectedLanguage = -1; // index into languages, -1 for none
  bool languagesVisible = true;
  bool languagesEnabled = true;
  bool tMenuVisible = false;
  // The key tree lies over the right part of the languages list; while no language is
  // confirmed it is empty and would hide language names, so it shows from the confirmation on.
  bool lmenuVisible = false;
  AnalysisButton analysisButton = AnalysisButton::Analyse;
  bool saveEnabled = true;     // false while a save runs
  bool hasAddedBlocks = false; // the image holds blocks added by an earlier patch (indicator)
  std::array<std::string, 2> status{"Комментарий", ""};
  std::string statusTooltip; // the first panel's tooltip: the map lines the load skipped
  // What the last save or map write did: the files written, or why nothing was (a panel of
  // its own, kept until the next one), and its tooltip, the whole paths.
  std::string done;
  std::string doneTooltip;
  // Why the last refused edit did nothing, for the status bar; noticeCount grows with each.
  std::string notice;
  int noticeCount = 0;
  Progress progress;

  // The caption the analysis button shows for its state.
  [[nodiscard]] std::string analysisCaption() const {
    return analysisButton == AnalysisButton::Analyse ? "Анализ" : "Сохранить mnu";
  }
};

inline constexpr int kProgressMax = 100;

// What the rename and title editors make of a typed name (UTF-8): Refused with why (control
// characters), or Done with warnings (an empty name, letters the phone will not show as
// typed).
[[nodiscard]] Outcome checkName(std::string_view utf8);
// The same checks for a text of the language given new words, in a text's words.
[[nodiscard]] Outcome checkText(std::string_view utf8);

class Editor {
public:
  Editor(Host &host, std::string programDir);
  Editor(const Editor &) = delete;
  Editor &operator=(const Editor &) = delete;

  // The opening maps the image file copy-on-write instead of reading it into memory: for the
  // command line, whose runs are too short for a file cut short under them to matter (and
  // which ends with a message when one is).
  void mapImageFiles() { mapImageFiles_ = true; }
  // The same for a long run (the window): where the system maps files, the mapping is
  // guarded (core/mapguard.h), so that a file cut short under it leaves an image that is
  // refused for saving instead of a fault. Where the guard cannot work, images are read.
  void mapImageFilesGuarded() { mapImageFiles_ = guardedMapping_ = guardMappings(); }
  // What follows the opening reads the whole image (an analysis, a comparison): a mapped
  // image's pages are entered at its opening whenever its file was written.
  void expectWholeImageReads() { wholeImageReads_ = true; }
  // The run ends after the next save: its look at the image file is the last, and the watch
  // on the file stops right after it (FileWatch::stop), while the save still writes.
  void endWatchAtNextSave() { endWatchAtSave_ = true; }
  ~Editor();

  Firmware fw;
  Model model;
  FormState form;

  // Start-up: opcode defaults, a first repaint and yield, then openFirmware. `path` answers
  // the open dialog when given (the window's command line, `tirvol`).
  void startUp(const std::optional<std::string> &path = std::nullopt);
  // Asks for an image (or takes path), reads it, identifies it, runs the map's insertion
  // pass and lists the languages. False when nothing was opened.
  bool openFirmware(const std::optional<std::string> &path = std::nullopt);
  [[nodiscard]] bool imageOpen() const { return !fw.binPath.empty(); }

  // The languages list: choosing an entry (a click), confirming the choice (a double-click or
  // Enter; once per run), which loads the texts and the map.
  void chooseLanguage(const std::string &key);
  void confirmLanguage();
  [[nodiscard]] bool languageConfirmed() const { return languageConfirmed_; }
  // The list's last entry is the table's terminator: no language, no texts behind it.
  [[nodiscard]] bool isLanguageTerminator(std::size_t row) const {
    return row + 1 == form.languages.size();
  }
  // The status bar's hint while the image has no map, until the analysis runs.
  static constexpr const char *kNoMapHint =
      "Карты ресурсов нет: нажмите «Анализ», затем «Сохранить mnu»";
  static constexpr const char *kTerminatorNote =
      "Последняя строка — конец таблицы языков: текстов в ней нет";

  // "Анализ": finds the menus and key tables and refills the key tree; once per run (the
  // button then writes the map).
  void analyse();
  // "Сохранить mnu", once the analysis ran: writes the map it found. target names the file
  // instead of the writer's own choice (`tirvol analyse -o`).
  void writeFoundMap(const std::string &target = {});
  [[nodiscard]] bool analysing() const { return analysing_; }
  // The path the last "Сохранить mnu" wrote ("" when nothing was written).
  [[nodiscard]] const std::string &lastMapWritten() const { return lastMapWritten_; }
  // Where the map the last write replaced is kept; empty when it replaced none.
  [[nodiscard]] const std::string &lastMapKept() const { return lastMapKept_; }
  // "Перенести карту другой версии…": while the opened version has no map (and nothing was
  // analysed or edited yet), the map of another version carried to this image.
  [[nodiscard]] bool canPortMap() const;
  // Asks for the other version's image and its map (or takes them), carries the map to this
  // image as `tirvol map-port` does, loads it into the trees, says the report's counts in the
  // status bar and offers to write it ("Сохранить mnu" writes it later too). False when
  // nothing was carried.
  bool portMapFromOtherVersion(const std::optional<std::string> &image = std::nullopt,
                               const std::optional<std::string> &map = std::nullopt);
  // The report of the last port (empty before any).
  [[nodiscard]] const std::optional<MapPortResult> &lastPort() const { return lastPort_; }
  // "Сохранить": encodes the key tree and writes a patch pair or the whole image. path answers
  // the save dialog when given (the edit script's `save PATH`).
  void save(const std::optional<std::string> &path = std::nullopt);
  [[nodiscard]] const SaveOutcome &lastSave() const { return lastSave_; }
  // What the encoder of the last save wrote, left out or refused.
  [[nodiscard]] const EncodeReport &lastEncode() const { return lastEncode_; }
  // The edits the last save could not carry, each with why (UTF-8).
  [[nodiscard]] const std::vector<std::string> &lastDropped() const { return lastDropped_; }

  // Whether the edit of this node (a key's title, an item's name) reaches the phone when
  // saved: nothing when it does or when there is no edit, else why it does not (UTF-8).
  [[nodiscard]] std::optional<std::string> uncarriedEdit(const Node &node) const;
  // Every edit of the tree a save would not carry, or the phone would not read back as
  // written, each with why (UTF-8), in tree order.
  [[nodiscard]] std::vector<std::string> droppedEdits() const;
  // "Сохранить" has something to write: an image was opened and its texts were found.
  [[nodiscard]] bool canSave() const { return imageOpen() && !form.languages.empty(); }
  // "Анализ" (and "Сохранить mnu" after it) works on an open image: without one there is
  // nothing to search and no map to write, and the button is disabled like "Сохранить".
  [[nodiscard]] bool canAnalyse() const { return imageOpen(); }
  // Why the image file on disk is no longer the one opened (another program wrote it), or
  // nothing when it is. A save refuses to write a patch against other bytes.
  [[nodiscard]] std::optional<std::string> imageChangedOnDisk() const;
  // The window heard that the file changed: the status bar says so (or stops saying it when
  // the file is as opened again). False when it differs.
  bool checkImageOnDisk();
  // The key tree differs from the one opened or last saved (undoing back to it makes it
  // unmodified again).
  [[nodiscard]] bool modified() const { return !undoStack_.isClean(); }

  // The progress bar: fraction done, then one turn of the event loop.
  void SetLine(float i);

  // Edits of the key tree. Each takes its target (nullptr: nothing is selected), is one
  // undoable step, and when it refuses says why in the status bar (notice) unless the message
  // box it has always shown said it. What may move, be deleted or added is decided by
  // canMove / canDelete / canAdd alone; the window asks them before offering a drop.
  // text and title are Windows-1251, as the tree holds them.
  //
  // The way every edit of the key tree is made, and all a new edit command needs: `can`
  // (canMove, canDelete, ... or the rule's own check) tells whether `rule` may change target;
  // when it may and target is a node of the key tree, the rule runs as one undoable step
  // with target selected. A refusal, of the check or of the rule, is said. True when the
  // rule ran and was Done.
  using EditCheck = std::function<Outcome(const Model &, const Node *)>;
  using EditRule = std::function<Outcome(Model &, Node &)>;
  bool applyEdit(Node *target, const EditCheck &can, const EditRule &rule);
  void rename(Node *node, const std::string &text);
  void setTitle(Node *key, const std::string &title);
  // The same edits with the text as the user typed it (UTF-8: the window's in-place editor,
  // the edit script): the check sees what was typed, so letters Windows-1251 has no place for
  // are warned about before they become "?"; the text is then converted and applied.
  void renameTyped(Node *node, std::string_view typed);
  void setTitleTyped(Node *key, std::string_view typed);
  void deleteItem(Node *item);
  void moveItem(Node *item, Direction direction);
  // A resource of tMenu becomes the last item of the menu of target (a key or one of its
  // items). True when it was added.
  bool addResource(const Node *resource, Node *target);
  // An item dragged within its key's menu to index.
  void dragItemTo(Node *item, int index);
  // A key of the key tree: the keys act on the items that move (canMove) alone.
  void pressKey(Node *node, KeyCommand command);
  // The in-place edit of a key's title starts: the key is selected and the text the editor
  // shows (the title alone) is returned.
  [[nodiscard]] std::string beginTitleEdit(Node &key);
  [[nodiscard]] Outcome canMove(const Node *item) const;
  [[nodiscard]] Outcome canDelete(const Node *item) const;
  [[nodiscard]] Outcome canAdd(const Node *resource, const Node *target) const;
  // Whether resource is something a key's menu can list at all (what tMenu lets drag).
  [[nodiscard]] Outcome canAdd(const Node *resource) const;

  // The chosen language's texts: how many there are (numbers 0 to count - 1), a text's
  // words as they are now (Windows-1251; new words once given), and whether they were given
  // new words (an undo back to the image's words makes the text unchanged again).
  [[nodiscard]] std::int32_t textCount() const {
    return fw.texts.empty() ? 0 : static_cast<std::int32_t>(fw.texts.size() - 1);
  }
  [[nodiscard]] const std::string &textWords(std::int32_t number) const {
    return fw.texts[static_cast<std::size_t>(number)];
  }
  [[nodiscard]] bool textChanged(std::int32_t number) const {
    return model.changedTexts.contains(number);
  }
  // Gives text `number` of the chosen language the words typed (UTF-8), checked as a typed
  // name is (checkText): one undoable step. Every save writes it as a text block pointed at
  // from the text's slot. The items and titles of the key tree that show this text, as their
  // menus in the image were read, show the new words too (unless they were renamed). False,
  // with why said, when nothing changed.
  bool setTextTyped(std::int32_t number, std::string_view typed);
  // The text number the node's words were read from, when it is an item or the title of a
  // key's menu in the image (the text the window shows for a selected tree item).
  [[nodiscard]] std::optional<std::int32_t> textNumberOf(const Node &node) const;
  // Called with the number of every text whose words change (an edit, an undo, a redo).
  void onTextChanged(std::function<void(std::int32_t)> observer) {
    textObserver_ = std::move(observer);
  }

  // Ctrl+Z / Ctrl+Shift+Z: take back the last change to the key tree, or do it again. Saving
  // is not undone (it wrote files), but the edits before it are.
  bool undo();
  bool redo();
  [[nodiscard]] bool canUndo() const { return undoStack_.canUndo(); }
  [[nodiscard]] bool canRedo() const { return undoStack_.canRedo(); }

  // The hint of the status bar's second panel for the control under the pointer.
  void hint(Control control);
  // target: where a double-click would add the resource under the pointer (nullptr: none).
  void hintTMenu(const Node *nodeUnderPointer, const Node *target = nullptr);

  // Lines of the last full load that the map reader skipped (the first status panel says how
  // many; its tooltip lists them).
  [[nodiscard]] const std::vector<SkippedLine> &mapSkipped() const { return mapSkipped_; }
  // What checking the loaded map against the image found beyond those skipped lines (an
  // address that starts no menu, a slot outside the image...), each at its line; the status
  // panel's tooltip lists them after the skipped lines.
  [[nodiscard]] const std::vector<SkippedLine> &mapFindings() const { return mapFindings_; }

private:
  // The map load's choices, asked of the user through the host's dialogs.
  MapChoices mapChoices();
  void runAnalysis();
  // Says why an edit did nothing: the status bar's notice, and Host::notice.
  void refuse(const Outcome &outcome);
  // Checks a typed name (checkName, UTF-8): false, with the refusal said, when it is refused;
  // its warnings go to the status bar's notice.
  bool nameAccepted(std::string_view typed);
  bool typedAccepted(const Outcome &check);
  // Text number's words become `words` (an edit, its undo or redo), the image's words kept
  // aside while they differ.
  void putTextWords(std::int32_t number, const std::string &words);
  // rename and setTitle once the text (Windows-1251) and what was typed for it are known.
  void renameChecked(Node *node, const std::string &text, std::string_view typed);
  void setTitleChecked(Node *key, const std::string &title, std::string_view typed);
  // Runs an edit of the key tree and records what it changed as one undoable command; target
  // (when given) is selected first.
  // texts: the changes of the language's texts the edit makes, done before it.
  void recordEdit(const std::function<void()> &edit, Node *target = nullptr,
                  std::vector<TextChange> texts = {});
  void setCaptionFor(const std::string &path);
  void listLanguages();
  // The key tree's texts as loaded, against which edits are told apart.
  void rememberOpenedTexts();
  void noteSkippedMapLines();
  // The map's findings against the image, after what the first status panel says already.
  void listFindings();
  void noteSave();
  // Adds the edits the save did not carry to what the status bar says of it.
  void noteDropped();
  void noteMapWritten(const std::string &backup);
  void noteNoMap();
  void noteMapPorted(const std::string &mapPath);
  // The map that was loaded, against the image: fills mapFindings_.
  void checkLoadedMap(std::string_view content);
  // The other version's image opened for a port, its texts in this image's language.
  bool openOtherVersion(const std::string &path, Firmware &other);
  // fromFile: the image was just mapped from its file, which the opening's one pass over the
  // whole image may read instead of the mapping (readOpenedFile).
  void rememberOpenedImage(const FileStamp &stamp, bool fromFile);
  // The part of a mapped image whose pages are always entered at the opening: a save's
  // search for free space reads it through the mapping (below kScanLimit).
  static constexpr std::size_t kEnteredAtOnce = std::size_t{16} << 20;
  struct OpenedRead {
    std::array<std::int64_t, 2> markers; // the first and last block marker
    std::optional<std::uint64_t> digest;
  };
  // The mapped image's file read once through a small buffer, when it is still the file
  // stamped at the opening: nothing when it is not, or the image is not mapped.
  [[nodiscard]] std::optional<OpenedRead> readOpenedFile(const FileStamp &stamp,
                                                         bool withDigest) const;
  // The first and last block marker of the image (the blocks of earlier saves).
  [[nodiscard]] std::array<std::int64_t, 2> blockMarkersOfImage() const;
  // After a whole-image save over the opened image: the saved image is the opened one now.
  void continueOnSavedImage();

  Host &host_;
  bool languageConfirmed_ = false;
  bool analysing_ = false;
  bool saving_ = false;
  bool mapImageFiles_ = false;
  bool guardedMapping_ = false;
  // The mapping watched by the guard, until the editor goes (the image may have moved to the
  // heap since: a save over its own file lets a mapping that pins it go).
  const void *watched_ = nullptr;
  bool wholeImageReads_ = false;
  bool endWatchAtSave_ = false;
  // Set before the image file is read: whether anything wrote it since (core/filewatch.h).
  mutable std::optional<FileWatch> watch_;
  std::vector<SkippedLine> mapSkipped_;
  std::vector<SkippedLine> mapFindings_;
  bool mapRead_ = false; // the full load read a map file
  std::optional<MapPortResult> lastPort_;
  std::optional<std::string> portedMap_; // what "Сохранить mnu" writes after a port
  std::string lastMapWritten_;
  std::string lastMapKept_;
  SaveOutcome lastSave_;
  struct OpenedImage {
    std::uint64_t size = 0;
    // Of the bytes opened; none for a mapped file whose times tell (its unwritten pages follow
    // the file, and a change of its times is taken for a change of its bytes).
    std::optional<std::uint64_t> digest;
    FileStamp stamp; // the file's, as it was read
    // The block markers of the bytes opened, when the opening read them from the file.
    std::optional<std::array<std::int64_t, 2>> markers;
  };
  std::optional<OpenedImage> opened_; // the file's bytes as read at the opening
  EncodeReport lastEncode_;
  std::vector<std::string> lastDropped_;
  OpenedTexts openedTexts_;
  UndoStack undoStack_;
  std::function<void(std::int32_t)> textObserver_;
};

// "TirvolX100 - " + path, or its short form "[" + first 3 characters + " ... \" + file name
// + "]" for paths longer than 30 characters (characters, not bytes).
[[nodiscard]] std::string captionForPath(const std::string &path);

} // namespace tirvol
