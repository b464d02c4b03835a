#pragma once
// Shared pieces of the analysis tests: an image with texts "t0", "t1", ... of a loaded
// language, a model with the resource tree's roots as the full load and the analysis make
// them, and short ways to look at the trees.

#include <gtest/gtest.h>
#include <span>

#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "core/Firmware.h"
#include "menus/Model.h"
#include "text/cp1251.h"

namespace tirvol::test {

inline void loadTexts(Firmware &fw, int count) {
  fw.texts.clear();
  for (int i = 0; i < count; ++i)
    fw.texts.push_back("t" + std::to_string(i));
}

// Roots "m" and "p" of the full load, then "f" as the analysis makes it.
inline void makeRoots(Model &model, bool withLoadedRoots = true) {
  if (withLoadedRoots) {
    model.tMenu.addRoot("m", w1251("Меню и их пункты"));
    model.tMenu.addRoot("p", w1251("Прочие комманды"));
  }
  model.tMenu.addRoot("f", w1251("Найденные ресурсы"));
}

// "key:text" of each child, in order.
inline std::vector<std::string> children(const Tree &tree, std::string_view key) {
  std::vector<std::string> out;
  if (const Node *n = tree.find(key))
    for (const Node *c : n->children)
      out.push_back(c->key + ":" + c->text);
  return out;
}

inline std::string parentKey(const Tree &tree, std::string_view key) {
  const Node *n = tree.find(key);
  if (!n)
    return "<missing>";
  return n->parent ? n->parent->key : "<root>";
}

using Strings = std::vector<std::string>;

} // namespace tirvol::test

namespace tirvol::test {

// Writes consecutive 16-byte menu records into an image, starting at a chosen offset.
// Over a vector of bytes or an image's buffer (Records(fw.bin, at) picks which).
template <class Bin> class Records {
public:
  Records(Bin &bin, std::size_t at) : bin_(bin), at_(at) {}

  Records &open(int mark = 0xC8) { return put({mark}); }
  Records &title(int text) { return put({0xA9, 0x0A, text >> 8, text & 0xFF, 0, 0x02}); }
  Records &header(int text, int count = 0) {
    return put({0x60, 0x0A, text >> 8, text & 0xFF, 0, count, 0x02, 0x42});
  }
  // An item: opcode, byte 1, the title's text number in bytes 6-7, the target in 8-11 and
  // the item's own text number in 12-13.
  Records &item(std::uint32_t target, int op = 0x52, int ownText = 0, int byte1 = 0x0A,
                int titleText = 0) {
    return put({op, byte1, 0, 0, 0, 0, titleText >> 8, titleText & 0xFF,
                static_cast<int>(target >> 24), static_cast<int>((target >> 16) & 0xFF),
                static_cast<int>((target >> 8) & 0xFF), static_cast<int>(target & 0xFF),
                ownText >> 8, ownText & 0xFF});
  }
  Records &close() { return put({0x4D, 0x01}); }
  // Any record: the given bytes, zeros for the rest of the 16.
  Records &put(std::vector<int> values) {
    if (bin_.size() < at_ + 16)
      bin_.resize(at_ + 16, 0);
    for (std::size_t i = 0; i < 16; ++i)
      bin_[at_ + i] = i < values.size() ? static_cast<std::uint8_t>(values[i]) : 0;
    at_ += 16;
    return *this;
  }
  [[nodiscard]] std::size_t end() const { return at_; }

private:
  Bin &bin_;
  std::size_t at_;
};

} // namespace tirvol::test
