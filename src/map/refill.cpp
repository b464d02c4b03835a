// Reading each phone key's menu out of the image into the key tree.

#include <string>
#include <unordered_set>

#include "map/entries.h"
#include "map/loader.h"
#include "menus/kinds.h"
#include "menus/records.h"

namespace tirvol {

namespace {

// Addresses are offsets into an image far below 2 GiB; a pointer with the top bit set names
// nothing the key tree could hold (its key would not read back as that address).
bool isAddress(std::int64_t value) { return value >= 0 && value <= INT32_MAX; }

// Where a key already leads: the targets of its items, whatever their prefix ("m" for a menu
// item, "p" for a command). A refill after the analysis meets the same target under a second
// prefix (the map's command p229376 and the found menu m229376); one target is one item.
class KeyTargets {
public:
  explicit KeyTargets(const Node &key) {
    for (const Node *item : key.children)
      targets_.insert(keyAddress(item->key));
  }
  [[nodiscard]] bool contains(std::int64_t target) const { return targets_.contains(target); }
  void add(std::int64_t target) { targets_.insert(target); }
  [[nodiscard]] bool empty() const { return targets_.empty(); }

private:
  std::unordered_set<std::int64_t> targets_;
};

void addDecodedMenu(const Firmware &fw, Model &model, Node &key, std::int32_t menuAddress,
                    const DecodedMenu &menu, KeyTargets &targets) {
  if (menu.title && *menu.title >= 0 && static_cast<std::size_t>(*menu.title) < fw.texts.size() &&
      !splitKeyText(key.text).marked)
    model.lmenu.setText(key, key.text + std::string(" > ") +
                                 fw.texts[static_cast<std::size_t>(*menu.title)]);
  for (const MenuItemRecord &item : menu.items) {
    if (!isAddress(item.target) || item.textNumber < 0 ||
        static_cast<std::size_t>(item.textNumber) >= fw.texts.size())
      continue;
    const auto target = static_cast<std::int32_t>(item.target);
    // The key's menu is what its items show; an item leading back to it would nest the menu
    // in itself, and a target the key already leads to would be listed twice.
    if (target == menuAddress || targets.contains(target))
      continue;
    // An item whose target is already an item of any key fails here and is left out.
    if (model.lmenu.addChild(key, nodeKey('m', std::to_string(target)),
                             fw.texts[static_cast<std::size_t>(item.textNumber)], target))
      targets.add(target);
  }
}

} // namespace

MenuTexts menuTextsOf(const Firmware &fw, const Model &model, const Node &key) {
  MenuTexts out;
  const std::int32_t *slot = tagNumber(key.tag);
  const auto address = slot ? readBE32(fw.bin, *slot) : std::nullopt;
  if (!address || !isAddress(*address) || byteAt(fw.bin, *address) != model.marks.initMark)
    return out;
  std::int32_t runningText = 0;
  const DecodedMenu menu = decodeMenu(fw.bin, *address, model.marks, runningText);
  out.title = menu.title;
  for (const MenuItemRecord &item : menu.items)
    if (isAddress(item.target))
      out.items.emplace_back(static_cast<std::int32_t>(item.target), item.textNumber);
  return out;
}

void refillKeyMenus(const Firmware &fw, Model &model) {
  // The decoder's running text number lives for the whole refill: items before a list
  // header continue the numbering of the previous menu.
  std::int32_t runningText = 0;
  const std::size_t keyCount = model.lmenu.roots().size();
  // Most keys get one item (the resource at their address); a key's menu may add more.
  model.lmenu.reserve(model.lmenu.size() + keyCount);
  for (std::size_t k = 0; k < keyCount && k < model.lmenu.roots().size(); ++k) {
    Node &key = *model.lmenu.roots()[k];
    const std::int32_t *slot = tagNumber(key.tag);
    const auto address = readBE32(fw.bin, slot ? *slot : 0);
    if (!address || !isAddress(*address))
      continue;
    KeyTargets targets(key);
    // The key opens this very resource already (a single item copied from it).
    if (targets.contains(*address))
      continue;
    const std::string number = std::to_string(*address);
    const Node *resource = model.tMenu.find(nodeKey('m', number));
    if (!resource)
      resource = model.tMenu.find(nodeKey('p', number));
    const bool opensMenu = byteAt(fw.bin, *address) == model.marks.initMark;
    // A key whose menu is shown by its items keeps them: a resource found at its address
    // since (by the analysis) is that same menu, not one more item of it.
    if (resource && !(opensMenu && !targets.empty())) {
      model.lmenu.addChild(key, resource->key, resource->text, resource->tag);
      continue;
    }
    if (opensMenu) {
      const DecodedMenu menu = decodeMenu(fw.bin, *address, model.marks, runningText);
      addDecodedMenu(fw, model, key, *address, menu, targets);
      continue;
    }
    model.lmenu.addChild(key, nodeKey('m', number),
                         "0x" + hexUpper(static_cast<std::uint32_t>(*address)), *address);
  }
}

} // namespace tirvol
