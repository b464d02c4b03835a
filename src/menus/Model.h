#pragma once
// The menu model: the key tree `lmenu`, the resource tree `tMenu`, and the window-level
// variables that the map, the analysis and the encoder share. Nothing else mirrors the trees.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "core/mapfolders.h"
#include "menus/Tree.h"

namespace tirvol {

// Opcodes of the phone's 16-byte menu records. A map's [command] section replaces them; the
// analysis switches initMark/titleMark to C9/A8 on images that hold no C8 open record.
struct Marks {
  std::uint8_t initMark = 0xC8;
  std::uint8_t titleMark = 0xA9;
  std::uint8_t menuMark = 0x60;
  std::uint8_t firstMark = 0x51;
  std::uint8_t nextMark = 0x52;
  std::uint8_t endsMark = 0x53;
  std::uint8_t retmenuMark = 0x4D;
  std::uint8_t codeMark = 0x0A;
  std::uint8_t codetitleMark = 0x02;
  std::array<std::uint8_t, 2> codemenuMark{0x02, 0x42};
};

struct Model {
  Model() = default;
  Model(const Model &) = delete;
  Model &operator=(const Model &) = delete;

  Tree lmenu; // key nodes "k"+name (tag: slot offset) with their items
  Tree tMenu; // roots "m", "p" (full load) and "f" (analysis) with the resources below

  Marks marks;
  std::string mapPath;            // map in use (native path); derived once per run
  std::string programDir;         // where maps named after the version live (native path)
  MapFolders mapFolders;          // looked in before programDir; empty: programDir alone
  std::int32_t freeTextStart = 0; // first text number free for new menus; 0: not set
  std::int32_t freeTextEnd = 0;
  std::int32_t insideStart = 0; // free area inside the image ([freemem])
  std::int32_t insideEnd = 0;

  // The chosen language's texts given new words: number → the words the image holds
  // (Windows-1251). The loaded texts (Firmware::texts) hold the new words; every save writes
  // each of these as a text block, and no new menu takes their numbers.
  std::map<std::int32_t, std::string> changedTexts;

  // "Размещать меню внутри": enabled by a [freemem] line, ticked by the user, unticked by
  // the encoder when the inside area runs full.
  bool insideEnabled = false;
  bool insideChecked = false;
};

} // namespace tirvol
