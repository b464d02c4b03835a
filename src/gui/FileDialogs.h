#pragma once
// How each file dialog of the editor looks, from what it is for (the caller says) and the
// name the caller suggests: its title, the folder it starts in and the suffix a name typed
// without one gets.

#include <QString>

#include <string>

#include "core/Host.h"

namespace tirvol {

// What the dialog is asked with, and about which image.
struct FileDialogRequest {
  FilePurpose purpose = FilePurpose::OpenImage;
  std::string suggestedName; // UTF-8, a file name only; "" for none
  std::string imagePath;     // UTF-8, "" when no image is open
  std::string programDir;    // where the maps named after versions are looked for
};

struct FileDialogPlan {
  FilePurpose purpose = FilePurpose::OpenImage;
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
