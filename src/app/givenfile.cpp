/*
 * Sorts a file given to the window by its suffix and composes the explanation shown for a patch.
 * The kind comes from the name alone, while the note reads the patch to count its blocks and find
 * the range they cover. It then describes either an undo patch or an ordinary one, for which it
 * also looks for the undo patch on disk.
 */
#include "app/givenfile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/files.h"
#include "output/difread.h"

namespace tirvol {

namespace {

bool endsWithNoCase(const std::string &s, const std::string &tail) {
  // The size test must come first, or the iterator would start before the beginning of a shorter
  // string.
  return s.size() >= tail.size() &&
         std::equal(tail.begin(), tail.end(), s.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) {
                      // std::tolower is undefined for negative values, which bytes of a UTF-8 name
                      // can be where char is signed.
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

std::string hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

// "1 блок", "3 блока", "5 блоков".
std::string blocks(std::size_t n) {
  // The last two digits decide the exceptions: 21 takes "блок" but 11 "блоков", 22 takes "блока"
  // but 12 "блоков".
  const std::size_t last = n % 10, lastTwo = n % 100;
  const char *word = last == 1 && lastTwo != 11                                 ? "блок"
                     : last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? "блока"
                                                                                : "блоков";
  return std::to_string(n) + " " + word;
}

constexpr const char *kUndoTail = "_cancel.dif";

} // namespace

GivenFile kindOfGivenFile(const std::string &path) {
  if (endsWithNoCase(path, ".mnu"))
    return GivenFile::Map;
  if (endsWithNoCase(path, ".dif"))
    return GivenFile::Patch;
  return GivenFile::Image;
}

std::string patchNote(const std::string &path) {
  const PatchBlocks dif = readDifFile(path);
  if (!dif.ok())
    return dif.text;
  const std::string name = fileNameOf(path);
  std::string note = "Файл " + name + " — патч прошивки X100, а не образ: в нём только байты, " +
                     "изменённые правкой";
  if (dif.blocks.empty()) {
    note += " (блоков нет).";
  } else {
    // Blocks may come in any order, so both bounds are searched for. The end is exclusive and
    // printed less one: 16 bytes at 0x100 and 4 at 0x200 give 0x100–0x203.
    std::uint64_t first = UINT64_MAX, end = 0;
    for (const DifBlock &b : dif.blocks) {
      first = std::min<std::uint64_t>(first, b.offset);
      end = std::max<std::uint64_t>(end, std::uint64_t(b.offset) + b.data.size());
    }
    note +=
        " (" + blocks(dif.blocks.size()) + ", смещения " + hex(first) + "–" + hex(end - 1) + ").";
  }
  // An undo patch also ends in ".dif", so the longer tail is what tells it apart; "fw_cancel.dif"
  // is said to undo "fw.dif".
  if (endsWithNoCase(name, kUndoTail)) {
    const std::string patch = name.substr(0, name.size() - std::string(kUndoTail).size()) + ".dif";
    note += "\nЭто патч отмены: он возвращает прежние байты образу, на который наложен патч " +
            patch + ".";
  } else {
    note += "\nОн накладывается на тот образ, из которого сохранён (файл, открытый в редакторе "
            "при сохранении): программой прошивки телефона или командой\n"
            "tirvol apply ОБРАЗ.bin " +
            name + " -o НОВЫЙ.bin";
    const std::string undo = undoPathFor(path);
    note += fileExists(undo) ? "\nПатч отмены " + fileNameOf(undo) +
                                   " рядом: по нему tirvol apply проверяет, тот ли это образ, и "
                                   "он возвращает прежние байты."
                             : "\nПатча отмены " + fileNameOf(undo) + " рядом нет.";
  }
  return note + "\nЧтобы править меню, откройте сам образ прошивки.";
}

} // namespace tirvol
