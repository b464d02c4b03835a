// The resource map of the demonstration image, in the form the map writer produces: the
// opcodes, no inserted files, the free zero area, the free text numbers (keyword form, so
// they follow the image's text count), the main menu's submenus, the extra commands and the
// eight key slots.
//
// The key menus themselves are not listed: the main menu (л.софт) and the menus of c, вниз,
// влево and вправо are decoded from the image when the map is loaded.

#include <string>

#include "analysis/analysis.h"
#include "core/bytes.h"
#include "menus/Model.h"
#include "sample/layout.h"
#include "sample/sample.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

using namespace sample;

class MapText {
public:
  void line(std::string_view text) {
    out_ += text;
    out_ += "\r\n";
  }
  // A line given in UTF-8, stored in the map's code page.
  void entry(std::string_view utf8Name, std::uint32_t number, std::string_view tag = {}) {
    std::string s = w1251(utf8Name) + "=0x" + hexUpper(number);
    if (!tag.empty())
      s += "," + std::string(tag);
    line(s);
  }
  void append(std::string_view lines) { out_ += lines; }
  [[nodiscard]] std::string take() { return std::move(out_); }

private:
  std::string out_;
};

} // namespace

std::string makeSampleMap(SampleVersion v) {
  const Plan &p = plan(v);
  MapText map;
  map.append(commandSectionText(Marks{}));
  map.line("");
  map.line("[AddBin]");
  map.line("");
  map.line("[freemem]");
  map.line("0x" + hexUpper(kFreeStart) + "-0x" + hexUpper(kFreeEnd));
  map.line("");
  map.line("[freetext]");
  map.line("end-end*2");
  map.line("");
  map.line("[menu]");
  for (const auto &m : p.menus)
    if (m.depth >= 0)
      map.entry(std::string(static_cast<std::size_t>(m.depth), ' ') + m.name, m.address);
  map.line("");
  map.line("[add]");
  for (const auto &c : p.commands)
    if (c.listed) {
      // The torch ships switched off; a key pointed straight at it gets its flag set.
      const std::string patch =
          c.address == p.torch ? hexUpper(c.address + 5) + ",01" : std::string();
      map.entry(c.name, c.address, patch);
    }
  map.line("");
  map.line("[keys]");
  map.entry("вверх", p.slot(kSlotUp));
  map.entry("c", p.slot(kSlotC));
  map.entry("вниз", p.slot(kSlotDown));
  map.entry("i", p.slot(kSlotI));
  map.entry("влево", p.slot(kSlotLeft));
  map.entry("вправо", p.slot(kSlotRight));
  map.entry("п.софт", p.slot(kSlotSoftRight));
  map.entry("л.софт", p.slot(kSlotSoftLeft));
  return map.take();
}

} // namespace tirvol
