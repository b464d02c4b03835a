#pragma once
// The key tree's commands are bound to the phone-editor's virtual-key codes (Delete 46,
// numeric keypad "+" 107 and "-" 109, the main keyboard's "=/+" 187 and "-" 189); Qt reports
// keys by character and modifier instead.

#include <Qt>

namespace tirvol {

// The virtual-key code of a released Qt key, or 0 when the key tree does nothing with it.
// Shift is not looked at: "=" and "+" are one key on the main keyboard, "-" and "_" another.
[[nodiscard]] int virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace tirvol
