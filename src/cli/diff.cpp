// diff A.bin B.bin: what differs between two images in the terms of their menus.
#include <iostream>
#include <nlohmann/json.hpp>

#include "analysis/analysis.h"
#include "analysis/imagediff.h"
#include "cli/Session.h"
#include "cli/commands.h"
#include "cli/report.h"
#include "text/cp1251.h"

namespace tirvol::cli {

namespace {

void diffJson(const ImageDiff &d, nlohmann::json &doc) {
  using nlohmann::json;
  const auto u8 = [](const std::string &cp) { return cp1251ToUtf8(cp); };
  static constexpr const char *kKinds[] = {"added", "removed", "renamed", "moved", "retargeted"};
  json keys = json::array();
  for (const auto &k : d.keys) {
    json items = json::array();
    for (const auto &c : k.items)
      items.push_back({{"change", kKinds[static_cast<int>(c.kind)]},
                       {"text", u8(c.text)},
                       {"oldText", u8(c.oldText)},
                       {"target", c.target},
                       {"oldTarget", c.oldTarget},
                       {"from", c.from},
                       {"to", c.to}});
    keys.push_back({{"key", u8(k.key)},
                    {"slot", k.slot},
                    {"opensA", k.opensA},
                    {"opensB", k.opensB},
                    {"title", k.title ? json{{"a", u8(k.title->first)}, {"b", u8(k.title->second)}}
                                      : json(nullptr)},
                    {"items", items}});
  }
  json texts = json::array();
  for (const auto &t : d.texts)
    texts.push_back({{"number", t.number}, {"a", u8(t.before)}, {"b", u8(t.after)}});
  const auto ranges = [](const DiffRanges &r) {
    return json{{"ranges", r.ranges}, {"bytes", r.bytes}, {"first", r.first}};
  };
  doc.update(
      {{"equal", d.equalInMenus()},
       {"keys", keys},
       {"texts", texts},
       {"textsTaken", d.textsTaken},
       {"textCount",
        d.textCount ? json{{"a", d.textCount->first}, {"b", d.textCount->second}} : json(nullptr)},
       {"blocks", {{"a", d.blocksOnlyA}, {"b", d.blocksOnlyB}}},
       {"length", {{"a", d.lengthA}, {"b", d.lengthB}}},
       {"other", ranges(d.other)},
       {"free", ranges(d.free)}});
  if (!d.movedTables.empty()) // B's text tables a save moved
    doc["movedTables"] = d.movedTables;
}

// Opens an image and loads the language's texts and the map, quietly: the opening's own
// messages are not what is asked for.
int load(Session &s) {
  s.host.quiet = true;
  s.editor->expectWholeImageReads(); // the two are compared byte for byte
  if (int rc = s.open(); rc != kDone)
    return rc;
  return s.confirm();
}

int diff(const Options &o, Report &report) {
  Session a(o);
  if (int rc = load(a); rc != kDone)
    return rc;
  // B is read with A's map and language, so that one key means one slot in both.
  Options second = o;
  second.image = o.imageB;
  second.map = a.editor->model.mapPath;
  Session b(second);
  if (int rc = load(b); rc != kDone)
    return rc;
  Editor &ea = *a.editor;
  // Without a map naming the keys, the key tables the analysis knows say where they are.
  if (ea.model.lmenu.roots().empty())
    if (const Outcome keys = findKeyTables(ea.fw, ea.model); !keys)
      a.host.message(keys.text, "", Icon::None);
  const ImageDiff d = diffImages(ea.fw, ea.model, b.editor->fw);
  if (report.json)
    diffJson(d, report.doc);
  else
    std::cout << diffText(d);
  return d.equalInMenus() ? kDone : kRefused;
}

} // namespace

int cmdDiff(const Options &o) {
  Report report(o.json);
  return report.finish(diff(o, report));
}

} // namespace tirvol::cli
