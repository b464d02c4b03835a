#pragma once
// What each file dialog of the editor is for, told by what its caller asks (the filter, the
// default extension, open or save, and whether an image is open already): its title, the
// folder it starts in, the name it suggests and the suffix a name typed without one gets.
//
// The callers' filters are the editor's own fixed texts, so each names one purpose.

#include <QString>

#include <string>

namespace tirvol {

enum class FileDialogKind {
  OpenImage,  // the image to edit
  InsertFile, // a file the map inserts into the image
  WriteMap,   // where "Сохранить mnu" writes a map for an image without a version
  FindMap,    // the map of this version, not found where it was looked for
  SavePatch,  // "Сохранить": a patch or the whole image
  SaveImage,  // "Сохранить" of an image with inserted files: the whole image only
  PortImage,  // the image of another version whose map is carried to this one
  PortMap,    // that version's map
  Other,
};

// What the dialog is asked with, and about which image.
struct FileDialogRequest {
  std::string filter; // "desc|pattern|desc|pattern"
  std::string defaultExt;
  bool openMode = true;
  bool imageOpen = false; // an image was opened already
  std::string imagePath;  // UTF-8
  std::string version;    // UTF-8, "" when the image was not identified
  std::string programDir; // where the maps named after versions are looked for
};

struct FileDialogPlan {
  FileDialogKind kind = FileDialogKind::Other;
  QString title;
  bool save = false;     // shown as a save dialog
  QString folderKind;    // settings key of the last folder used for this kind of file
  QString startFolder;   // the last folder for the kind, else the image's folder
  QString suggestedName; // file name only
  QString defaultSuffix; // for a name typed without one, under the first filter
};

[[nodiscard]] FileDialogPlan planFileDialog(const FileDialogRequest &request);

// The suffix a name without one gets under the chosen filter ("Прошивки (*.bin)" gives
// "bin"); a filter of several patterns or "*.*" gives fallback.
[[nodiscard]] QString suffixForFilter(const QString &nameFilter, const QString &fallback);

} // namespace tirvol
