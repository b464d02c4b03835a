#include "menus/editing.h"

#include <string_view>
#include <utility>

namespace tirvol {

namespace {

bool startsWith(const Node *node, char prefix) {
  return node != nullptr && !node->key.empty() && node->key[0] == prefix;
}

// Moves the selected item one place up or down among its siblings. The tree has no "move"
// among siblings, so the item is removed and made again beside its neighbour with the same
// key, text and tag; the new node is selected, as the old one was.
void moveSelected(Model &model, bool up) {
  Tree &tree = model.lmenu;
  Node *s = tree.selected();
  Node *neighbour = up ? tree.previousSibling(*s) : tree.nextSibling(*s);
  if (neighbour == nullptr)
    return;
  std::string key = s->key;
  std::string text = s->text;
  Tag tag = s->tag;
  const std::string neighbourKey = neighbour->key;
  tree.remove(key);
  Node *moved = up ? tree.addBefore(neighbourKey, std::move(key), std::move(text), std::move(tag))
                   : tree.addAfter(neighbourKey, std::move(key), std::move(text), std::move(tag));
  if (moved != nullptr)
    tree.select(moved);
}

} // namespace

void lmenu_KeyUp(Model &model, Host &host, int keyCode) {
  // Only items made from menus and resources ("m" keys) are moved or deleted by keys; key
  // nodes ("k") and commands loaded straight from a key slot ("p") are left alone.
  if (!startsWith(model.lmenu.selected(), 'm'))
    return;
  switch (keyCode) {
  case VK_DELETE:
    deleteItem(model, host);
    break;
  case VK_ADD:
  case VK_OEM_PLUS:
    moveSelected(model, true);
    break;
  case VK_SUBTRACT:
  case VK_OEM_MINUS:
    moveSelected(model, false);
    break;
  default:
    break;
  }
}

void deleteItem(Model &model, Host &host) {
  Tree &tree = model.lmenu;
  Node *s = tree.selected();
  if (s == nullptr || s->parent == nullptr)
    return;
  // A key whose menu has items must keep one: the phone needs something behind the key.
  if (tree.previousSibling(*s) == nullptr && tree.nextSibling(*s) == nullptr) {
    host.message("Перед удалением последнего пункта добавьте другой.", "", Icon::None);
    return;
  }
  const std::string key = s->key;
  tree.remove(key);
}

TitleEdit beginTitleEdit(Model &model, Node &keyNode) {
  // A key node's text is "name" or "name > title". The editor shows the title alone, while
  // the tree keeps the full text; the caller holds the name until the edit ends.
  Tree &tree = model.lmenu;
  const std::string full = keyNode.text;
  TitleEdit edit{full, {}};
  const auto i = full.find('>');
  if (i != std::string::npos) {
    edit.title = i + 2 < full.size() ? full.substr(i + 2) : std::string();
    edit.keyName = i >= 1 ? full.substr(0, i - 1) : std::string();
  }
  std::string restored = edit.keyName;
  if (!edit.title.empty())
    restored += " > " + edit.title;
  if (restored != keyNode.text)
    tree.setText(keyNode, std::move(restored));
  return edit;
}

bool lmenu_RightClick(Model &model, Node *node) {
  if (node == nullptr)
    return false;
  if (startsWith(node, 'k')) {
    // The in-place editor opens on the selected node, so the key under the pointer is
    // selected first; beginTitleEdit gives the same result when the caller runs it again.
    model.lmenu.select(node);
    (void)beginTitleEdit(model, *node);
    return false;
  }
  return true;
}

void endLabelEdit(Model &model, const std::string &keyName, const std::string &text) {
  Tree &tree = model.lmenu;
  Node *s = tree.selected();
  if (s == nullptr)
    return;
  if (startsWith(s, 'k'))
    tree.setText(*s, text.empty() ? keyName : keyName + " > " + text);
  else
    tree.setText(*s, text);
}

bool tMenu_DblClick(Model &model) {
  if (model.tMenu.empty())
    return false;
  const Node *r = model.tMenu.selected();
  if (r == nullptr || r->key.size() < 2)
    return false;
  const char prefix = r->key[0];
  if (prefix != 'm' && prefix != 'p' && prefix != 'f')
    return false;
  const Node *s = model.lmenu.selected();
  if (s == nullptr)
    return false;
  const Node *k = s->parent != nullptr ? s->parent : s;
  // Whatever the resource is, the new item is an "m" node, so the keys can move it later.
  // The add fails (and nothing changes) when the item is in the key tree already.
  std::string key = "m";
  key.append(r->key, 1);
  Node *added = model.lmenu.addChild(k->key, std::move(key), r->text);
  if (added == nullptr)
    return false;
  model.lmenu.setTag(*added, r->tag);
  return true;
}

} // namespace tirvol
