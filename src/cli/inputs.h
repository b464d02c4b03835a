#pragma once
// The files a command reads: "-" stands for standard input, a folder or a missing file is
// said by name before anything is opened.

#include <optional>
#include <string>

#include "cli/Options.h"
#include "core/Firmware.h"

namespace tirvol::cli {

// How "-" is named in messages.
inline constexpr const char *kStdinName = "(стандартный ввод)";

// Why path cannot be read as a file ("Файл не найден: X", "X: это папка, а не файл", "X: это
// не обычный файл"); nothing when it names a regular file (or is "-").
[[nodiscard]] std::optional<std::string> inputProblem(const std::string &path);

// Why command cannot run as given: standard input ("-") named for two of its inputs
// ("стандартный ввод не может быть и образом A, и образом B"), or for a patch that is read
// with its undo patch beside it (apply, combine); nothing when "-" serves where it is named.
[[nodiscard]] std::optional<std::string> stdinProblem(const std::string &command, const Options &o);

// Standard input read whole; nothing when it holds more than maxSize bytes or fails.
[[nodiscard]] std::optional<tirvol::Bytes> readStdin(std::uint64_t maxSize);

// The map path ("-": standard input) read whole, up to the map size limit; nothing, with
// "Не удалось прочитать карту: NAME" said on standard error, when it cannot be read.
[[nodiscard]] std::optional<tirvol::Bytes> readMapInput(const std::string &path);

// Standard input copied into a private temporary folder, for the commands that open an image
// by name (saving a patch compares with the file on disk). Removed with this object.
class StdinCopy {
public:
  StdinCopy() = default;
  StdinCopy(const StdinCopy &) = delete;
  StdinCopy &operator=(const StdinCopy &) = delete;
  ~StdinCopy();
  // The copy's path; nothing (with the reason on standard error) when it cannot be made.
  std::optional<std::string> make(std::uint64_t maxSize);

private:
  std::string dir_, path_;
};

} // namespace tirvol::cli
