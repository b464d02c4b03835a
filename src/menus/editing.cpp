#include "menus/editing.h"

#include <cstdlib>
#include <utility>

#include "text/cp1251.h"

namespace tirvol {

namespace {

const char *const kPickItem = "Выберите пункт меню кнопки";

bool inKeyTree(const Model &model, const Node *node) {
  return node != nullptr && model.lmenu.holds(*node);
}

// The node of the key tree that already leads where resource would: its item ("m" + the
// same address, under any key), or an item of key's menu with the same address.
const Node *alreadyListed(const Model &model, const Node &resource, const Node &key) {
  if (const Node *item = model.lmenu.find(itemKeyFor(resource)))
    return item;
  // Only a menu or a command has a target; any other node's key stands for no address.
  return model.lmenu.firstChildAt(key, targetOf(resource),
                                  [](const Node &item) { return isResource(kindOf(&item)); });
}

} // namespace

Outcome canMove(const Model &model, const Node *item) {
  if (!inKeyTree(model, item))
    return Outcome::refused(kPickItem);
  switch (kindOf(item)) {
  case NodeKind::Menu:
    return Outcome::done();
  case NodeKind::Key:
    return Outcome::refused("Кнопки не перемещаются: перемещаются пункты их меню");
  case NodeKind::Command:
    return Outcome::refused("Этот пункт взят прямо из слота кнопки и не перемещается");
  default:
    return Outcome::refused(kPickItem);
  }
}

Outcome canDelete(const Model &model, const Node *item) {
  if (!inKeyTree(model, item))
    return Outcome::refused(kPickItem);
  if (item->parent == nullptr)
    return Outcome::refused("Кнопку удалить нельзя: удаляются пункты её меню");
  if (model.lmenu.previousSibling(*item) == nullptr && model.lmenu.nextSibling(*item) == nullptr)
    return Outcome::refused(kLastItemStays);
  return Outcome::done();
}

Outcome canList(const Model &model, const Node *resource) {
  if (!isResource(kindOf(resource)) || resource->parent == nullptr ||
      model.tMenu.find(resource->key) != resource)
    return Outcome::refused("Добавить в меню кнопки можно меню или команду");
  return Outcome::done();
}

Outcome canAdd(const Model &model, const Node *resource, const Node *target) {
  if (Outcome outcome = canList(model, resource); !outcome)
    return outcome;
  if (!inKeyTree(model, target))
    return Outcome::refused("Выберите кнопку или пункт, в меню которой добавить");
  if (const Node *listed = alreadyListed(model, *resource, *keyOf(*target)))
    return Outcome::refused(quoted(listed->text) + " уже есть в меню кнопки " +
                            quoted(splitKeyText(keyOf(*listed)->text).name));
  return Outcome::done();
}

bool rename(Model &model, Node &node, const std::string &text) {
  if (kindOf(node) == NodeKind::Key)
    return setTitle(model, node, text).ok();
  if (node.text == text)
    return false;
  model.lmenu.setText(node, text);
  return true;
}

std::string beginTitleEdit(Model &model, Node &key) {
  // The editor shows the title alone while the tree keeps the full text.
  const KeyText parts = splitKeyText(key.text);
  std::string full = joinKeyText(parts);
  if (full != key.text)
    model.lmenu.setText(key, std::move(full));
  return parts.title;
}

Outcome setTitle(Model &model, Node &key, const std::string &title) {
  if (kindOf(key) != NodeKind::Key)
    return Outcome::refused("Заголовок есть у меню кнопки, а не у пункта");
  KeyText parts = splitKeyText(key.text);
  parts.title = title;
  std::string text = joinKeyText(parts);
  if (text != key.text)
    model.lmenu.setText(key, std::move(text));
  return Outcome::done();
}

Outcome deleteItem(Model &model, Node &item) {
  // A key whose menu has items must keep one: the phone needs something behind the key.
  if (Outcome outcome = canDelete(model, &item); !outcome)
    return outcome;
  // What takes the item's place is selected, so that the next Delete goes on down the menu.
  Tree &tree = model.lmenu;
  Node *key = item.parent;
  const auto row = static_cast<std::size_t>(tree.rowOf(item));
  const std::string itemKey = item.key;
  tree.remove(itemKey);
  Node *next = row < key->children.size() ? key->children[row]
               : row > 0                  ? key->children[row - 1]
                                          : key;
  tree.select(next);
  return Outcome::done();
}

Outcome moveItem(Model &model, Node &item, Direction direction) {
  if (Outcome outcome = canMove(model, &item); !outcome)
    return outcome;
  // One move of the node past its neighbour: the node stays itself (and selected), and those
  // who follow the tree hear one move of one row rather than a removal and an insertion.
  Tree &tree = model.lmenu;
  const bool up = direction == Direction::Up;
  if ((up ? tree.previousSibling(item) : tree.nextSibling(item)) == nullptr)
    return Outcome::refused(up ? "Пункт уже первый в меню" : "Пункт уже последний в меню");
  const int row = tree.rowOf(item) + (up ? -1 : 1);
  tree.moveTo(item.key, item.parent ? std::string_view(item.parent->key) : std::string_view(), row);
  tree.select(&item);
  return Outcome::done();
}

Outcome moveItemTo(Model &model, Node &item, int index) {
  if (Outcome outcome = canMove(model, &item); !outcome)
    return outcome;
  model.lmenu.select(&item);
  const std::string key = item.key;
  int steps = index - model.lmenu.rowOf(item);
  const Direction direction = steps < 0 ? Direction::Up : Direction::Down;
  for (steps = std::abs(steps); steps > 0; --steps) {
    Node *current = model.lmenu.find(key);
    if (current == nullptr || !moveItem(model, *current, direction))
      break; // at the end of the menu
  }
  return Outcome::done();
}

Outcome addResource(Model &model, const Node &resource, const Node &target) {
  if (Outcome outcome = canAdd(model, &resource, &target); !outcome)
    return outcome;
  Node *added = model.lmenu.addChild(keyOf(target)->key, itemKeyFor(resource), resource.text);
  if (added == nullptr)
    return Outcome::refused("Добавить не удалось");
  model.lmenu.setTag(*added, resource.tag);
  return Outcome::done();
}

} // namespace tirvol
