#pragma once
// Crafted inputs whose cost would grow with the square of their size if a tree operation
// scanned: the demonstration image (16 MiB) with n extra menus laid out above its content,
// and long maps. Each case is written as an image and the map named after its version, in
// one folder, so that the editor, the command line and the window open it the same way.
//
//   chain      n menus, each leading to the next and back to the first: a chain as deep as
//              it is long, every back item a move the tree must refuse after an ancestry
//              question
//   listed     n titled menus, then one menu listing all of them: n moves out of the long
//              list of found menus into the last one
//   found      n titled menus: n found menus, each added and named
//   keys       a map of n keys, each slot leading to its own address: n key nodes, each
//              refilled with one item
//   longmap    a map of n lines, [menu] nested four deep, [add] and [keys]
//   deepmap    a map of n [menu] lines, each one deeper than the last: one chain
//   adds       a map of n commands and an edit script adding each of them to one key's menu:
//              n adds, each asking whether the key's menu already lists the command
//   port       a map of n entries, n/2 [menu] lines naming as many titled menus and n/2
//              [add] lines naming as many commands, and the next image: the same firmware
//              with those menus and commands 256 bytes further on, for `tirvol map-port`,
//              which must find each entry's one new place

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "core/Firmware.h"
#include "core/bytes.h"
#include "core/files.h"
#include "menus/records.h"
#include "sample/layout.h"
#include "sample/sample.h"

namespace tirvol::crafted {

inline constexpr std::size_t kImageSize = 16 * 1024 * 1024;
inline constexpr std::uint32_t kBase = 0x200000; // above the sample's content, in its 0xFF
inline constexpr std::uint32_t kRecord = 16;
inline constexpr std::uint16_t kTitleText = 1; // a text every sample language has

inline const char *const kCases[] = {"chain", "listed", "found", "keys", "longmap", "deepmap"};

struct Writer {
  std::span<std::uint8_t> bin;
  std::uint32_t at;

  void record(std::initializer_list<std::uint8_t> head) {
    std::fill_n(bin.begin() + at, kRecord, std::uint8_t{0});
    std::copy(head.begin(), head.end(), bin.begin() + at);
    at += kRecord;
  }
  void open() { record({0xC8}); }
  void title() { record({0xA9, 0x00, 0x00, kTitleText}); }
  void close() { record({0x4D}); }
  void item(std::uint32_t target) {
    record({0x52, 0x0A});
    putBE32(at - kRecord + 8, target);
  }
  void putBE32(std::uint32_t where, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bin[where + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  }
};

// Menu sizes in bytes: open, title, the items, close.
inline std::uint32_t menuSize(int items) { return (3 + items) * kRecord; }

inline Bytes chainImage(int n) {
  Bytes bin = makeSampleImage(kImageSize);
  Writer w{bin, kBase};
  const std::uint32_t size = menuSize(2);
  for (int i = 0; i < n; ++i) {
    w.open();
    w.title();
    if (i + 1 < n)
      w.item(kBase + size * static_cast<std::uint32_t>(i + 1));
    else
      w.item(0x180000); // not a menu: every menu has two items
    w.item(kBase);      // back to the first, an ancestor of them all
    w.close();
  }
  return bin;
}

inline Bytes foundImage(int n, bool listedLast) {
  Bytes bin = makeSampleImage(kImageSize);
  Writer w{bin, kBase};
  for (int i = 0; i < n; ++i) {
    w.open();
    w.title();
    w.close();
  }
  if (listedLast) {
    w.open();
    w.title();
    for (int i = 0; i < n; ++i)
      w.item(kBase + menuSize(0) * static_cast<std::uint32_t>(i));
    w.close();
  }
  return bin;
}

// The sample's own map with the entries of a case appended to its sections.
inline std::string mapWith(std::string_view menu, std::string_view add, std::string_view keys) {
  std::string map = makeSampleMap();
  auto insertAfter = [&map](std::string_view section, std::string_view lines) {
    const auto at = map.find(std::string(section) + "\r\n");
    map.insert(at + section.size() + 2, lines);
  };
  insertAfter("[menu]", menu);
  insertAfter("[add]", add);
  insertAfter("[keys]", keys);
  return map;
}

inline std::string hexNumber(std::uint32_t v) { return "0x" + hexUpper(v); }

// n keys whose slots (above kBase) hold n different addresses in the 0xFF area.
inline Bytes keysImage(int n) {
  Bytes bin = makeSampleImage(kImageSize);
  Writer w{bin, kBase};
  for (int i = 0; i < n; ++i)
    w.putBE32(kBase + 4 * static_cast<std::uint32_t>(i),
              0x400000 + 16 * static_cast<std::uint32_t>(i));
  return bin;
}

inline std::string keysMap(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i)
    keys += "key" + std::to_string(i) + "=" + hexNumber(kBase + 4 * static_cast<std::uint32_t>(i)) +
            "\r\n";
  return mapWith({}, {}, keys);
}

// n lines: 80% a [menu] nested four deep, 18% [add], 2% [keys] (slots in the 0xFF area).
inline std::string longMap(int n) {
  std::string menu, add, keys;
  const int menus = n * 8 / 10, adds = n * 18 / 100, keyCount = n - menus - adds;
  for (int i = 0; i < menus; ++i)
    menu += std::string(static_cast<std::size_t>(i % 4), ' ') + "Menu " + std::to_string(i) + "=" +
            hexNumber(0x400000 + 16 * static_cast<std::uint32_t>(i)) + "\r\n";
  for (int i = 0; i < adds; ++i)
    add += "Command " + std::to_string(i) + "=" +
           hexNumber(0x800000 + 16 * static_cast<std::uint32_t>(i)) + "\r\n";
  for (int i = 0; i < keyCount; ++i)
    keys += "key" + std::to_string(i) + "=" +
            hexNumber(0xC00000 + 4 * static_cast<std::uint32_t>(i)) + "\r\n";
  return mapWith(menu, add, keys);
}

// n [menu] lines, each one space deeper than the one before, up to the deepest indent a map
// line is read with and then on at that depth: a chain of n menus.
inline std::string deepMap(int n) {
  std::string menu;
  for (int i = 0; i < n; ++i)
    menu += std::string(static_cast<std::size_t>(std::min(i, 255)), ' ') + "M" + std::to_string(i) +
            "=" + hexNumber(0x400000 + 16 * static_cast<std::uint32_t>(i)) + "\r\n";
  return mapWith(menu, {}, {});
}

// n [add] commands in the 0xFF area, and the script that adds every one of them to the
// menu of the key "c".
inline std::string addsMap(int n) {
  std::string add;
  for (int i = 0; i < n; ++i)
    add += "Command " + std::to_string(i) + "=" +
           hexNumber(0x800000 + 16 * static_cast<std::uint32_t>(i)) + "\r\n";
  return mapWith({}, add, {});
}

inline std::string addsScript(int n) {
  std::string script;
  for (int i = 0; i < n; ++i)
    script += "add kc p" + std::to_string(0x800000 + 16 * i) + "\n";
  return script;
}

// The port case: menus from kBase, commands from kPortCommands, each moved by kPortShift in
// the next image. A menu is found by its words, so each menu's title and two items are texts
// whose words no other text of the sample has: menu i is titled with the (i % T)-th of those
// T texts and lists the (i / T % P)-th of the P pairs of them that follow each other, which
// tells apart T * P menus (more than 60 000). Command i is 32 bytes of its own, none zero:
// "CMD", its number, then bytes of a fixed-seed generator.
inline constexpr std::uint32_t kPortCommands = 0x800000;
inline constexpr std::uint32_t kPortShift = 0x100;
inline constexpr std::uint32_t kPortCommandSize = 32;

inline std::uint32_t portMenuAt(int i) {
  return kBase + static_cast<std::uint32_t>(i) * menuSize(3); // title, header, two items
}
inline std::uint32_t portCommandAt(int i) {
  return kPortCommands + static_cast<std::uint32_t>(i) * kPortCommandSize;
}

// The numbers of the texts whose Russian words no other text has.
inline std::vector<std::uint16_t> uniqueTexts() {
  const auto &texts = sample::plan().texts;
  std::map<std::string, int> uses;
  for (const auto &t : texts)
    ++uses[t.ru];
  std::vector<std::uint16_t> out;
  for (std::size_t n = 1; n < texts.size(); ++n)
    if (uses[texts[n].ru] == 1)
      out.push_back(static_cast<std::uint16_t>(n));
  return out;
}

inline Bytes portImage(int n, std::uint32_t shift) {
  Bytes bin = makeSampleImage(kImageSize);
  const Marks marks;
  const std::vector<std::uint16_t> titles = uniqueTexts();
  std::vector<std::uint16_t> pairs; // first of two texts that follow each other
  for (std::size_t k = 0; k + 1 < titles.size(); ++k)
    if (titles[k + 1] == titles[k] + 1)
      pairs.push_back(titles[k]);
  const int half = n / 2;
  for (int i = 0; i < half; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const std::uint16_t title = titles[u % titles.size()];
    const std::uint16_t first = pairs[u / titles.size() % pairs.size()];
    const std::int32_t target = static_cast<std::int32_t>(portCommandAt(i) + shift);
    const EncodeItem items[] = {{target, 0x51}, {target, 0x53}};
    const auto menu = encodeMenu(marks, title, first, items);
    std::copy(menu.begin(), menu.end(), bin.begin() + portMenuAt(i) + shift);
  }
  std::uint32_t seed = 0x2545F491;
  for (int i = 0; i < n - half; ++i) {
    const std::uint32_t at = portCommandAt(i) + shift;
    const auto number = static_cast<std::uint32_t>(i);
    const std::uint8_t head[] = {'C',
                                 'M',
                                 'D',
                                 static_cast<std::uint8_t>(0x80 | number >> 14),
                                 static_cast<std::uint8_t>(0x80 | (number >> 7 & 0x7F)),
                                 static_cast<std::uint8_t>(0x80 | (number & 0x7F))};
    std::copy(std::begin(head), std::end(head), bin.begin() + at);
    for (std::uint32_t k = sizeof head; k < kPortCommandSize; ++k) {
      seed = seed * 1664525u + 1013904223u;
      bin[at + k] = static_cast<std::uint8_t>(1 + (seed >> 24) % 255);
    }
  }
  return bin;
}

inline std::string portMap(int n) {
  std::string menu, add;
  const int half = n / 2;
  for (int i = 0; i < half; ++i)
    menu += "Menu " + std::to_string(i) + "=" + hexNumber(portMenuAt(i)) + "\r\n";
  for (int i = 0; i < n - half; ++i)
    add += "Command " + std::to_string(i) + "=" + hexNumber(portCommandAt(i)) + "\r\n";
  return mapWith(menu, add, {});
}

struct Files {
  std::string dir;   // the program folder: the map named after the version lies here
  std::string image; // the image
  std::string map;
  std::string edits; // the edit script of the case ("" when it has none)
  std::string next;  // the next version's image of the port case ("" for the others)
};

// Writes case `name` at size n into dir; false for an unknown case or a failed write.
inline bool writeCase(const std::string &dir, std::string_view name, int n, Files &files) {
  std::filesystem::create_directories(dir);
  files.dir = dir;
  files.image = (std::filesystem::path(dir) / "x100.bin").string();
  files.map = (std::filesystem::path(dir) / (sampleVersion() + ".mnu")).string();
  Bytes bin;
  std::string map = makeSampleMap();
  if (name == "chain")
    bin = chainImage(n);
  else if (name == "listed")
    bin = foundImage(n, true);
  else if (name == "found")
    bin = foundImage(n, false);
  else if (name == "keys") {
    bin = keysImage(n);
    map = keysMap(n);
  } else if (name == "adds") {
    bin = makeSampleImage(kImageSize);
    map = addsMap(n);
    files.edits = (std::filesystem::path(dir) / "adds.txt").string();
    if (!writeFileAtomic(files.edits, asBytes(addsScript(n))).ok())
      return false;
  } else if (name == "port") {
    bin = portImage(n, 0);
    map = portMap(n);
    files.next = (std::filesystem::path(dir) / "next.bin").string();
    if (!writeFileAtomic(files.next, portImage(n, kPortShift)).ok())
      return false;
  } else if (name == "longmap" || name == "deepmap") {
    bin = makeSampleImage(kImageSize);
    map = name == "longmap" ? longMap(n) : deepMap(n);
  } else
    return false;
  return writeFileAtomic(files.image, bin).ok() && writeFileAtomic(files.map, asBytes(map)).ok();
}

} // namespace tirvol::crafted
