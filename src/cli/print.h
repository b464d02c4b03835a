#pragma once
// What the commands print: text for people, JSON for scripts.

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "app/Editor.h"
#include "cli/CliHost.h"

namespace tirvol::cli {

// A path as a line of text output shows it: control characters (a newline, a tab…) written
// as \n, \t, \r or \xNN, so that one path is always one line.
[[nodiscard]] std::string shownPath(std::string_view path);

[[nodiscard]] nlohmann::json infoJson(const Editor &editor, const CliHost &host);
[[nodiscard]] std::string infoText(const Editor &editor, const CliHost &host);
[[nodiscard]] nlohmann::json textsJson(const Editor &editor);
// One line per text, or per text of `only` (numbers, in order).
[[nodiscard]] std::string textsText(const Editor &editor,
                                    const std::vector<std::int32_t> *only = nullptr);
// texts --find --json: the word and the texts that hold it, each with its number.
[[nodiscard]] nlohmann::json foundTextsJson(const Editor &editor, const std::string &word,
                                            const std::vector<std::int32_t> &found);
// Both trees, streamed to stream as they are walked: the JSON document (json::dump(2)'s layout,
// then a line end) and the text form.
void printTreeJson(std::ostream &stream, const Editor &e, const CliHost &host);
void printTreeText(std::ostream &stream, const Editor &e);
} // namespace tirvol::cli
