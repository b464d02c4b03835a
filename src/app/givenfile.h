#pragma once
// Files handed to the window to open that are not images. The desktop offers the editor for
// resource maps (*.mnu) and patches (*.dif) as well: a map is the map of an image still to be
// chosen, and is opened with it; a patch holds only the bytes an edit changed and is applied
// to the image it was made from, so the window says what it is instead of failing on it as an
// image.

#include <string>

namespace tirvol {

enum class GivenFile { Image, Map, Patch };

// By the file name's suffix, whatever its case: ".mnu" a map, ".dif" a patch, else an image.
[[nodiscard]] GivenFile kindOfGivenFile(const std::string &path);

// What the window says about a patch given to it (UTF-8, lines apart): that it is a patch and
// not an image, what it changes, which image it belongs with and how it is applied, and its
// undo patch. A patch that cannot be read gets the reader's error, which names the file.
[[nodiscard]] std::string patchNote(const std::string &path);

} // namespace tirvol
