// [command]: the opcodes of the phone's 16-byte menu records (Marks), key "=" bare hex. A
// map for firmware that writes its menus with other opcodes sets them here; they name nothing
// that lies at an address, so the port carries them as they stand.

#include <array>
#include <string>
#include <utility>

#include "core/bytes.h"
#include "map/numbers.h"
#include "map/section.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

constexpr std::array<std::pair<std::string_view, std::uint8_t Marks::*>, 9> kOneByteMarks{{
    {"init", &Marks::initMark},
    {"title", &Marks::titleMark},
    {"menu", &Marks::menuMark},
    {"first", &Marks::firstMark},
    {"next", &Marks::nextMark},
    {"ends", &Marks::endsMark},
    {"retmenu", &Marks::retmenuMark},
    {"code", &Marks::codeMark},
    {"codetitle", &Marks::codetitleMark},
}};

// codemenu holds two bytes as hex digits, first byte first: an odd count gets a "0" in
// front, "0000" pads it, and digits beyond the fourth are ignored (242 and 0242 give 02 42,
// 2 gives 02 00).
void setCodemenu(std::string_view value, Marks &marks) {
  std::string digits;
  if (value.size() % 2 != 0)
    digits += '0';
  digits.append(value.substr(0, std::min<std::size_t>(value.size(), 4)));
  digits += "0000";
  marks.codemenuMark[0] = static_cast<std::uint8_t>(readBareHex(digits.substr(0, 2)).value);
  marks.codemenuMark[1] = static_cast<std::uint8_t>(readBareHex(digits.substr(2, 2)).value);
}

const char *read(std::string_view text, SectionRead &r) {
  const auto eq = text.find('=');
  if (eq == std::string_view::npos)
    return skip::kNoEquals;
  const std::string key = lowerCp1251(text.substr(0, eq));
  const std::string_view value = text.substr(eq + 1);
  Marks &marks = r.model.marks;
  if (key == "codemenu") {
    setCodemenu(value, marks);
    return nullptr;
  }
  for (const auto &[name, member] : kOneByteMarks) {
    if (key != name)
      continue;
    const MapNumber n = readBareHex(value);
    if (!n.fits)
      return skip::kTooLong;
    if (n.value < 0 || n.value > 0xFF)
      return skip::kByteRange;
    marks.*member = static_cast<std::uint8_t>(n.value);
    return nullptr;
  }
  return skip::kUnknownCommand;
}

void write(std::string &out, const Firmware &, const Model &model) {
  const Marks &m = model.marks;
  appendMapLine(out, "[Command]");
  for (const auto &[name, member] : kOneByteMarks)
    appendMapLine(out, std::string(name) + "=" + hexUpper(m.*member));
  // The reader pads an odd digit count with a leading zero, so the second byte needs both
  // of its digits to read back as itself (02 05 is written 205, not 25).
  const std::string second = hex8(m.codemenuMark[1]).substr(6);
  appendMapLine(out, "codemenu=" + hexUpper(m.codemenuMark[0]) + second);
}

bool port(SectionPort &p) {
  p.hold(false);
  return true;
}

} // namespace

extern const MapSectionRow kCommandSection{
    .header = "[command]",
    .reportPlace = 5,
    .read = read,
    .write = write,
    .port = port,
};

} // namespace tirvol
