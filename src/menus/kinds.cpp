#include "menus/kinds.h"

namespace tirvol {

NodeKind kindOf(const Node *node) {
  if (node == nullptr || node->key.empty())
    return NodeKind::Other;
  const char prefix = node->key[0];
  if (prefix == 'k')
    return NodeKind::Key;
  // The letter k was handled above at any length, so a lone k is still a Key, while other
  // one-letter keys count as Group only without a parent.
  if (node->key.size() == 1)
    return node->parent == nullptr ? NodeKind::Group : NodeKind::Other;
  if (prefix == 'm')
    return NodeKind::Menu;
  if (prefix == 'p')
    return NodeKind::Command;
  return NodeKind::Other;
}

std::string itemKeyFor(const Node &resource) {
  std::string key = "m";
  if (resource.key.size() > 1)
    key.append(resource.key, 1);
  return key;
}

std::int64_t targetOf(const Node &node) {
  return isResource(kindOf(node)) ? keyAddress(node.key) : -1;
}

const Node *keyOf(const Node &node) { return node.parent != nullptr ? node.parent : &node; }
Node *keyOf(Node &node) { return node.parent != nullptr ? node.parent : &node; }

KeyText splitKeyText(std::string_view text) {
  // The name ends one character before the ">", the title starts two behind it.
  const auto gt = text.find('>');
  if (gt == std::string_view::npos)
    return {std::string(text), {}};
  return {gt >= 1 ? std::string(text.substr(0, gt - 1)) : std::string(),
          gt + 2 <= text.size() ? std::string(text.substr(gt + 2)) : std::string(), true};
}

std::string joinKeyText(const KeyText &parts) {
  return parts.title.empty() ? parts.name : parts.name + " > " + parts.title;
}

} // namespace tirvol
