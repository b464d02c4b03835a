#pragma once
// The keys of the key tree: Delete deletes the selected item, "+" moves it up and "-" down,
// on the numeric keypad and on the main keyboard alike ("=/+" and "-/_" are one key each,
// Shift is not looked at).

#include <Qt>

#include "menus/editing.h"

namespace tirvol {

// The command a released Qt key stands for, or KeyCommand::None.
[[nodiscard]] KeyCommand keyCommandFor(int qtKey);

} // namespace tirvol
