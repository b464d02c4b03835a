#pragma once
// What the file layer of each platform (files_posix.cpp, files_windows.cpp) gives the
// portable code of the core, beyond files.h.

#include <cstddef>
#include <cstdint>

namespace tirvol {

// The first place of pattern in [at, at + length), nullptr when there is none; linear in
// length on every platform the program is built for.
[[nodiscard]] const std::uint8_t *searchMemory(const std::uint8_t *at, std::size_t length,
                                               const std::uint8_t *pattern,
                                               std::size_t patternLength);

// Runs the test hook set by setBeforeRenameHookForTesting, if any.
void runBeforeRenameHook(std::size_t index);

} // namespace tirvol
