#include "menus/editing.h"

#include <cstdlib>
#include <utility>

#include "text/cp1251.h"

namespace tirvol {

namespace {

const char *const kPickItem = "Выберите пункт меню кнопки";
const char *const kLastItem = "Перед удалением последнего пункта добавьте другой.";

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

Verdict canMove(const Model &model, const Node *item) {
  if (!inKeyTree(model, item))
    return {kPickItem};
  switch (kindOf(item)) {
  case NodeKind::Menu:
    return {};
  case NodeKind::Key:
    return {"Кнопки не перемещаются: перемещаются пункты их меню"};
  case NodeKind::Command:
    return {"Этот пункт взят прямо из слота кнопки и не перемещается"};
  default:
    return {kPickItem};
  }
}

Verdict canDelete(const Model &model, const Node *item) {
  if (!inKeyTree(model, item))
    return {kPickItem};
  if (item->parent == nullptr)
    return {"Кнопку удалить нельзя: удаляются пункты её меню"};
  if (model.lmenu.previousSibling(*item) == nullptr && model.lmenu.nextSibling(*item) == nullptr)
    return {kLastItem};
  return {};
}

Verdict canList(const Model &model, const Node *resource) {
  if (!isResource(kindOf(resource)) || resource->parent == nullptr ||
      model.tMenu.find(resource->key) != resource)
    return {"Добавить в меню кнопки можно меню или команду"};
  return {};
}

Verdict canAdd(const Model &model, const Node *resource, const Node *target) {
  if (Verdict verdict = canList(model, resource); !verdict)
    return verdict;
  if (!inKeyTree(model, target))
    return {"Выберите кнопку или пункт, в меню которой добавить"};
  if (const Node *listed = alreadyListed(model, *resource, *keyOf(*target)))
    return {quoted(listed->text) + " уже есть в меню кнопки " +
            quoted(splitKeyText(keyOf(*listed)->text).name)};
  return {};
}

bool rename(Model &model, Node &node, const std::string &text) {
  if (kindOf(node) == NodeKind::Key)
    return setTitle(model, node, text).allowed();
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

Verdict setTitle(Model &model, Node &key, const std::string &title) {
  if (kindOf(key) != NodeKind::Key)
    return {"Заголовок есть у меню кнопки, а не у пункта"};
  KeyText parts = splitKeyText(key.text);
  parts.title = title;
  std::string text = joinKeyText(parts);
  if (text != key.text)
    model.lmenu.setText(key, std::move(text));
  return {};
}

Verdict deleteItem(Model &model, Node &item) {
  Verdict verdict = canDelete(model, &item);
  if (!verdict) {
    // A key whose menu has items must keep one: the phone needs something behind the key.
    verdict.inBox = verdict.why == kLastItem;
    return verdict;
  }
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
  return {};
}

Verdict moveItem(Model &model, Node &item, Direction direction) {
  if (Verdict verdict = canMove(model, &item); !verdict)
    return verdict;
  // One move of the node past its neighbour: the node stays itself (and selected), and those
  // who follow the tree hear one move of one row rather than a removal and an insertion.
  Tree &tree = model.lmenu;
  const bool up = direction == Direction::Up;
  if ((up ? tree.previousSibling(item) : tree.nextSibling(item)) == nullptr)
    return {up ? "Пункт уже первый в меню" : "Пункт уже последний в меню"};
  const int row = tree.rowOf(item) + (up ? -1 : 1);
  tree.moveTo(item.key, item.parent ? std::string_view(item.parent->key) : std::string_view(), row);
  tree.select(&item);
  return {};
}

Verdict moveItemTo(Model &model, Node &item, int index) {
  if (Verdict verdict = canMove(model, &item); !verdict)
    return verdict;
  model.lmenu.select(&item);
  const std::string key = item.key;
  int steps = index - model.lmenu.rowOf(item);
  const Direction direction = steps < 0 ? Direction::Up : Direction::Down;
  for (steps = std::abs(steps); steps > 0; --steps) {
    Node *current = model.lmenu.find(key);
    if (current == nullptr || !moveItem(model, *current, direction))
      break; // at the end of the menu
  }
  return {};
}

Verdict addResource(Model &model, const Node &resource, const Node &target) {
  if (Verdict verdict = canAdd(model, &resource, &target); !verdict)
    return verdict;
  Node *added = model.lmenu.addChild(keyOf(target)->key, itemKeyFor(resource), resource.text);
  if (added == nullptr)
    return {"Добавить не удалось"};
  model.lmenu.setTag(*added, resource.tag);
  return {};
}

} // namespace tirvol
