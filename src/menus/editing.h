#pragma once
// The commands that change the key tree, as the window and `tirvol --edits` run them. They act
// on the trees' selections and talk to the user only through Host.

#include <string>

#include "core/Host.h"
#include "menus/Model.h"

namespace tirvol {

inline constexpr int VK_DELETE = 46;
inline constexpr int VK_ADD = 107;
inline constexpr int VK_OEM_PLUS = 187;
inline constexpr int VK_SUBTRACT = 109;
inline constexpr int VK_OEM_MINUS = 189;

// Key released in lmenu with a virtual-key code: delete, move up, move down.
void lmenu_KeyUp(Model &model, Host &host, int keyCode);
// Popup "Удалить".
void deleteItem(Model &model, Host &host);
// Right mouse button released over node (nullptr: empty space). Returns true when the popup
// menu is to be shown (an item node); for a key node, the node is selected and the title edit
// prepared (beginTitleEdit), and the caller starts the in-place editor on it.
bool lmenu_RightClick(Model &model, Node *node);
// A title edit of a key node: the key's name, kept while the edit runs, and the title the
// in-place editor shows.
struct TitleEdit {
  std::string keyName;
  std::string title;
};
// Starts a title edit of keyNode. The node keeps (or gets back) its full text; running it
// twice in a row gives the same result.
[[nodiscard]] TitleEdit beginTitleEdit(Model &model, Node &keyNode);
// The view's in-place edit of the selected node ended with text; keyName is the name the
// title edit began with (unused for an item).
void endLabelEdit(Model &model, const std::string &keyName, const std::string &text);
// Double-click on tMenu: the selected resource becomes the last item of the selected key's
// menu. True when an item was added.
bool tMenu_DblClick(Model &model);

} // namespace tirvol
