#pragma once
// Images mapped from their files in a long run. A page of a mapped image that the image has
// not written is the file's own: when another program cuts the file short, reading such a
// page past the new end faults (SIGBUS on POSIX systems). A run that holds an image for hours
// (the window) guards its mapping: the page is replaced by one of zeros, the read goes on,
// and the image is marked as no longer its file's, so that nothing is saved from it. Windows
// refuses to cut short a file while it is mapped: there the guard has nothing to do, and a
// mapping needs none.

#include <cstddef>

namespace tirvol {

// Installs the guard for this process, once; false where it cannot work. On Windows, where
// a mapped file cannot be cut short, true with nothing installed.
bool guardMappings();
// Guards [base, base + length) until unwatched; false when no room is left to watch it.
bool watchMapping(const void *base, std::size_t length);
void unwatchMapping(const void *base);
// Whether a page of the mapping watched at base was replaced since it was watched.
[[nodiscard]] bool mappingCutShort(const void *base);

} // namespace tirvol
