#pragma once
// What the commands print: text for people, JSON for scripts.

#include <nlohmann/json.hpp>
#include <string>

#include "app/Editor.h"
#include "cli/CliHost.h"

namespace tirvol::cli {

[[nodiscard]] nlohmann::json infoJson(const Editor &editor, const CliHost &host);
[[nodiscard]] std::string infoText(const Editor &editor, const CliHost &host);
[[nodiscard]] nlohmann::json textsJson(const Editor &editor);
[[nodiscard]] std::string textsText(const Editor &editor);
[[nodiscard]] nlohmann::json treeJson(const Editor &editor, const CliHost &host);
[[nodiscard]] std::string treeText(const Editor &editor);
} // namespace tirvol::cli
