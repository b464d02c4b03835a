#pragma once
// The edits of the key tree, each named for what it does and given its target. They decide
// alone what may move, be deleted or be added (canMove, canDelete, canAdd), change the tree,
// leave the selection where a list editor would, and never talk to the user: each returns an
// Outcome, Done or Refused with the reason (UTF-8, a line for the status bar) for the editor
// to show.

#include <string>

#include "core/Outcome.h"
#include "menus/Model.h"
#include "menus/kinds.h"

namespace tirvol {

enum class Direction { Up, Down };

// What a key of the key tree asks for; the window and the edit script map their key codes to
// these.
enum class KeyCommand { None, Delete, Up, Down };

// Why the last item of a key's menu is not deleted: the one refusal the editor says in a
// message box rather than in the status bar.
inline constexpr char kLastItemStays[] = "Перед удалением последнего пункта добавьте другой.";

// Items made from menus ("m") move, among the items of their key; keys and the commands
// loaded straight from a key slot stay where they are. The keys of the tree act on these alone.
[[nodiscard]] Outcome canMove(const Model &model, const Node *item);
// Any item of a key's menu may be deleted but the menu's last one (the phone needs something
// behind the key); keys are not deleted.
[[nodiscard]] Outcome canDelete(const Model &model, const Node *item);
// Menus and commands below the roots of the resource tree are what a key's menu can list.
[[nodiscard]] Outcome canList(const Model &model, const Node *resource);
// A menu or command of the resource tree may become the last item of target's key (target:
// the key or one of its items) unless the key tree holds its item already, or the key's menu
// already leads to the same address.
[[nodiscard]] Outcome canAdd(const Model &model, const Node *resource, const Node *target);

// The item's text as typed; for a key node, its title (setTitle). True when the tree changed.
bool rename(Model &model, Node &node, const std::string &text);
// The title part of a key node's text: "name > title", or "name" alone for an empty title.
Outcome setTitle(Model &model, Node &key, const std::string &title);
// Starts the in-place edit of a key's title: returns the title alone, the text the editor
// shows, and puts the node's text in its "name > title" form; running it twice in a row
// gives the same result.
[[nodiscard]] std::string beginTitleEdit(Model &model, Node &key);
// Deletes the item (canDelete; the last item of a menu is refused, said in a message box) and
// selects what took its place: the next item, else the one above, else the key.
Outcome deleteItem(Model &model, Node &item);
// One place up or down among its siblings (canMove); the moved item is selected.
Outcome moveItem(Model &model, Node &item, Direction direction);
// Moves the item to index among its key's items (clamped), as repeated single moves would
// carry it.
Outcome moveItemTo(Model &model, Node &item, int index);
// The resource becomes the last item of target's key (canAdd); the new item is not selected.
Outcome addResource(Model &model, const Node &resource, const Node &target);

} // namespace tirvol
