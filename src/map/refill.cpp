// Reading each phone key's menu out of the image into the key tree.

#include <string>

#include "map/loader.h"
#include "map/mapread.h"
#include "menus/records.h"

namespace tirvol {

namespace {

// Addresses are offsets into an image far below 2 GiB; a pointer with the top bit set names
// nothing the key tree could hold (its key would not read back as that address).
bool isAddress(std::int64_t value) { return value >= 0 && value <= INT32_MAX; }

void addDecodedMenu(const Firmware &fw, Model &model, Node &key, const DecodedMenu &menu) {
  if (menu.title && *menu.title >= 0 && static_cast<std::size_t>(*menu.title) < fw.texts.size() &&
      key.text.find('>') == std::string::npos)
    model.lmenu.setText(key, key.text + std::string(" > ") +
                                 fw.texts[static_cast<std::size_t>(*menu.title)]);
  for (const MenuItemRecord &item : menu.items) {
    if (!isAddress(item.target) || item.textNumber < 0 ||
        static_cast<std::size_t>(item.textNumber) >= fw.texts.size())
      continue;
    const auto target = static_cast<std::int32_t>(item.target);
    // An item whose target is already an item of any key fails here and is left out.
    model.lmenu.addChild(key.key, nodeKey('m', std::to_string(target)),
                         fw.texts[static_cast<std::size_t>(item.textNumber)], target);
  }
}

} // namespace

void refillKeyMenus(const Firmware &fw, Model &model) {
  // The decoder's running text number lives for the whole refill: items before a list
  // header continue the numbering of the previous menu.
  std::int32_t runningText = 0;
  const std::size_t keyCount = model.lmenu.roots().size();
  for (std::size_t k = 0; k < keyCount && k < model.lmenu.roots().size(); ++k) {
    Node &key = *model.lmenu.roots()[k];
    const std::int32_t *slot = tagNumber(key.tag);
    const auto address = readBE32(fw.bin, slot ? *slot : 0);
    if (!address || !isAddress(*address))
      continue;
    const std::string number = std::to_string(*address);
    const Node *resource = model.tMenu.find(nodeKey('m', number));
    if (!resource)
      resource = model.tMenu.find(nodeKey('p', number));
    if (resource) {
      model.lmenu.addChild(key.key, resource->key, resource->text, resource->tag);
      continue;
    }
    const DecodedMenu menu = decodeMenu(fw.bin, *address, model.marks, runningText);
    if (menu.isMenu) {
      addDecodedMenu(fw, model, key, menu);
      continue;
    }
    model.lmenu.addChild(key.key, nodeKey('m', number),
                         "0x" + hexUpper(static_cast<std::uint32_t>(*address)), *address);
  }
}

} // namespace tirvol
