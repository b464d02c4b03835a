#pragma once
// What the file layer of each platform (files_posix.cpp, files_windows.cpp) gives the
// portable code of the core, beyond files.h.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tirvol {

// The first place of pattern in [at, at + length), nullptr when there is none; linear in
// length on every platform the program is built for.
[[nodiscard]] const std::uint8_t *searchMemory(const std::uint8_t *at, std::size_t length,
                                               const std::uint8_t *pattern,
                                               std::size_t patternLength);

// Zeroed memory for a large table that is read at random (a tree's key index): on Linux,
// from a size of 2 MiB, in huge pages where the system lends them, so that its reads do not
// also miss the address translations; elsewhere an ordinary allocation. nullptr when there
// is no memory. Given back by freeTable.
[[nodiscard]] void *allocateTable(std::size_t bytes);
void freeTable(void *table) noexcept;

// Temporary files of a safe write are hidden beside their target: ".NAME." followed by six
// letters or digits. Both file layers make and recognise them by these two rules. room is
// the longest name the folder takes (in bytes): a NAME too long for it is cut to fit. Empty
// when not even one character of NAME fits.
[[nodiscard]] std::string tempPrefix(const std::string &fileName, std::size_t room);
// prefix (tempPrefix of a target) followed by six random letters or digits.
[[nodiscard]] std::string randomTempName(const std::string &prefix);
// Whether entry, a name in the target's folder, is a temporary of the target with prefix.
[[nodiscard]] bool isTempOf(const std::string &entry, const std::string &prefix);

// Nanoseconds in one unit of FileStamp's times: 1 on POSIX systems, 100 on Windows.
extern const std::int64_t kStampNsPerTick;

// Runs the test hook set by setBeforeRenameHookForTesting, if any.
void runBeforeRenameHook(std::size_t index);
// Runs the test hook set by setAfterWriteHookForTesting, if any.
void runAfterWriteHook(std::size_t index);
// Whether temporaries may be unnamed files (false only in tests).
[[nodiscard]] bool unnamedTemporariesAllowed();
// Whether mapFileBytes may map files (false only in tests).
[[nodiscard]] bool fileMappingAllowed();

} // namespace tirvol
