#pragma once
// What a node of the trees stands for. Keys carry their kind in their first letter: "k" + name
// is a phone key (its tag the offset of the key's slot), "m" + address a menu or an item made
// from one, "p" + address a command; the roots of the resource tree ("m", "p", "f") group the
// resources. Everything that asks what a node is asks here.

#include <cstdint>
#include <string>
#include <string_view>

#include "menus/Tree.h"

namespace tirvol {

enum class NodeKind {
  Other,   // no node, or a key no loader makes
  Key,     // a phone key: a root of the key tree
  Menu,    // "m" + address: a menu; in the key tree an item the user may move
  Command, // "p" + address: a command; in the key tree an item loaded straight from a slot
  Group,   // a root of the resource tree: "m", "p", "f"
};

[[nodiscard]] NodeKind kindOf(const Node *node);
[[nodiscard]] inline NodeKind kindOf(const Node &node) { return kindOf(&node); }

// Menus and commands are what a key's menu can list.
[[nodiscard]] inline bool isResource(NodeKind kind) {
  return kind == NodeKind::Menu || kind == NodeKind::Command;
}

// The key of the item that adding resource to a key's menu makes: always a menu item ("m"),
// whatever the resource, so that the keys can move it later.
[[nodiscard]] std::string itemKeyFor(const Node &resource);

// The address a menu or command stands for (what an item leads to on the phone); -1 for
// other nodes.
[[nodiscard]] std::int64_t targetOf(const Node &node);

// The key node a node of the key tree belongs to: itself for a key, its parent for an item.
[[nodiscard]] const Node *keyOf(const Node &node);
[[nodiscard]] Node *keyOf(Node &node);

// A key node's text is "name" or "name > title" (the title of the key's menu). marked: the
// text holds the ">", so the key's menu has a title, perhaps an empty one.
struct KeyText {
  std::string name;
  std::string title;
  bool marked = false;
};
[[nodiscard]] KeyText splitKeyText(std::string_view text);
[[nodiscard]] std::string joinKeyText(const KeyText &parts);

} // namespace tirvol
