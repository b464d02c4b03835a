#pragma once
// What the window shows about nodes beyond their texts: the bytes behind a node (tooltips)
// and the selected key's menu as the phone lists it (the preview).

#include <string>
#include <vector>

#include "core/Firmware.h"
#include "menus/Model.h"

namespace tirvol {

// For an item or resource: its target address in hex, what lies there (a menu and its item
// count, or a command), and the first 16 bytes there in hex. For a key node: its slot and the
// address the slot holds, then the same about that address. UTF-8; "" for a root.
[[nodiscard]] std::string nodeTooltip(const Firmware &fw, const Model &model, const Node &node);

// The menu of the key selected in lmenu (or of the selected item's key), as the phone shows
// it: the title bar and the items in order. Texts UTF-8.
struct PhonePreview {
  bool valid = false;  // a key is selected
  std::string keyName; // the key node's name part
  std::string title;   // the menu title ("" when the menu has none)
  std::vector<std::string> items;
  int selected = -1; // index of the selected item, -1 when the key node itself is selected
};
[[nodiscard]] PhonePreview phonePreview(const Model &model);

} // namespace tirvol
