#include <iostream>

#include "cli/Session.h"
#include "cli/commands.h"
#include "cli/inputs.h"
#include "cli/report.h"
#include "core/limits.h"
#include "output/difread.h"
#include "output/explain.h"
#include "output/patch_apply.h"
#include "text/cp1251.h"

namespace tirvol::cli {

namespace {

using nlohmann::json;

std::string u8(const std::string &cp) { return cp1251ToUtf8(cp); }

// Two upper-case digits a byte with no separator: 0xA5 gives "A5", since 165 >> 4 is 10 and 165 &
// 15 is 5. No bytes give an empty string.
std::string hexBytes(const Bytes &b) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const auto byte : b) {
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

void explanationJson(const Explanation &e, json &doc) {
  json texts = json::array();
  for (const auto &t : e.texts)
    texts.push_back({{"block", t.block},
                     {"number", t.number >= 0 ? json(t.number) : json(nullptr)},
                     {"slot", t.slot},
                     {"text", u8(t.text)},
                     {"oldText", t.oldText ? json(u8(*t.oldText)) : json(nullptr)},
                     {"changed", t.changed}});
  json menus = json::array();
  for (const auto &m : e.menus) {
    json items = json::array();
    for (const auto &item : m.items)
      items.push_back({{"target", item.target},
                       {"textNumber", item.textNumber},
                       {"text", u8(item.text)},
                       {"resource", u8(item.resource)}});
    menus.push_back({{"block", m.block},
                     {"slot", m.slot},
                     {"oldValue", m.oldValue},
                     {"key", u8(m.key)},
                     {"titleNumber", m.titleNumber ? json(*m.titleNumber) : json(nullptr)},
                     {"title", u8(m.title)},
                     {"items", items}});
  }
  json slots = json::array();
  for (const auto &s : e.slots)
    slots.push_back({{"slot", s.slot},
                     {"key", u8(s.key)},
                     {"oldTarget", s.oldTarget},
                     {"newTarget", s.newTarget},
                     {"resource", u8(s.resource)}});
  json other = json::array();
  for (const auto &c : e.other)
    other.push_back(
        {{"offset", c.offset}, {"before", hexBytes(c.before)}, {"after", hexBytes(c.after)}});
  json tables = json::array();
  for (const auto &t : e.tables)
    tables.push_back({{"block", t.block},
                      {"lang", t.lang},
                      {"from", t.from},
                      {"to", t.to},
                      {"entries", t.entries},
                      {"note", t.note}});
  if (!tables.empty()) // a patch that moves a language's text table
    doc["tables"] = tables;
  doc["texts"] = texts;
  doc["menus"] = menus;
  doc["slots"] = slots;
  doc["textCount"] = e.textCount
                         ? json{{"before", e.textCount->first}, {"after", e.textCount->second}}
                         : json(nullptr);
  doc["other"] = other;
}

// The patch explained ("-": standard input; explaining needs no undo patch beside it).
PatchBlocks readExplained(const std::string &path) {
  if (path != "-")
    return readDifFile(path);
  const auto data = readStdin(kMaxPatchFileSize);
  if (!data)
    return Outcome::ended<PatchBlocks>(
        Status::Failed, std::string("Не удалось прочитать патч: ") + kStdinName + " (не больше " +
                            std::to_string(kMaxPatchFileSize) + " байт)");
  return parseDifFile(*data, kStdinName);
}

int explain(const Options &o, Report &report) {
  report.doc["patch"] = o.patch;
  Session s(o);
  s.host.quiet = true; // the opening's own messages are not what is asked for here
  if (int rc = s.open(); rc != kDone)
    return rc;
  if (int rc = s.confirm(); rc != kDone)
    return rc;
  const auto patch = readExplained(o.patch);
  if (!patch.ok()) {
    std::cerr << patch.text << '\n';
    return patch.status == Status::Failed ? kFileError : kRefused;
  }
  // The patch is applied to the one image in memory and taken off again: no copy of it.
  const PatchExplained explained = explainBlocks(s.editor->fw, s.editor->model, patch.blocks);
  if (!explained) {
    std::cerr << "Патч " << (o.patch == "-" ? std::string(kStdinName) : o.patch)
              << " не применён: " << explained.text << '\n';
    return kRefused;
  }
  report.doc["blocks"] = patch.blocks.size();
  if (report.json) {
    explanationJson(explained.explanation, report.doc);
  } else {
    std::cout << "Патч " << o.patch << ": блоков " << patch.blocks.size() << '\n';
    std::cout << explanationText(explained.explanation);
  }
  return kDone;
}

} // namespace

int cmdExplain(const Options &o) {
  // Made outside explain so that its early returns too pass through finish with their exit code.
  Report report(o.json);
  return report.finish(explain(o, report));
}

} // namespace tirvol::cli
