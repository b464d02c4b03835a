// Writes the seed corpora of the fuzz targets from the project's own sample: pieces of the
// sample image, its map and sections of it, a patch saved from an edit and its undo patch, and
// short edit scripts naming the nodes the sample's trees really have. Also writes a libFuzzer
// dictionary of those node keys and the script's commands.
//
//   make_corpus OUTDIR   ->  OUTDIR/{open,map,refill,analysis,edits,dif}/seed-*, OUTDIR/edits.dict

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "FuzzHost.h"
#include "app/Editor.h"
#include "cli/edits.h"
#include "core/bytes.h"
#include "output/encode.h"
#include "output/patch.h"
#include "sample/layout.h"
#include "sample/sample.h"
#include "support.h"
#include "text/cp1251.h"

using namespace tirvol;
namespace fs = std::filesystem;

namespace {

fs::path outDir;

void seed(const std::string &target, const std::string &name, const std::uint8_t *data,
          std::size_t size) {
  const fs::path dir = outDir / target;
  fs::create_directories(dir);
  std::ofstream out(dir / ("seed-" + name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  if (!out)
    fuzz::fail("cannot write a seed");
}
void seed(const std::string &target, const std::string &name, const Bytes &b) {
  seed(target, name, b.data(), b.size());
}
void seed(const std::string &target, const std::string &name, const std::string &s) {
  seed(target, name, reinterpret_cast<const std::uint8_t *>(s.data()), s.size());
}

Bytes prefix(const Bytes &b, std::size_t n) {
  return Bytes(b.begin(), b.begin() + std::min(n, b.size()));
}

// The lines of one map section (header included), CR LF ended.
std::string section(const std::string &map, const std::string &header) {
  const auto at = map.find(header);
  if (at == std::string::npos)
    return {};
  auto end = map.find("\r\n[", at + header.size());
  end = end == std::string::npos ? map.size() : end + 2;
  return map.substr(at, end - at);
}

void collect(const Node &n, std::vector<std::string> &keys) {
  keys.push_back(n.key);
  for (const Node *c : n.children)
    collect(*c, keys);
}

std::string quoted(const std::string &s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    char buf[8];
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x7F) {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus OUTDIR\n");
    return 2;
  }
  outDir = argv[1];
  const auto &sample = fuzz::sampleFiles();
  const Bytes &img = sample.image;

  // Opening: the identified header alone, the image up to its string resources, up to the
  // end of its texts.
  seed("open", "version", prefix(img, sample::kVersionAt + 0x40));
  seed("open", "strings", prefix(img, sample::kTextTables));
  seed("open", "texts", prefix(img, sample::kTextBytesEnd));
  seed("open", "empty", Bytes{});

  // The map whole, each section alone, and one with an insertion entry.
  seed("map", "whole", sample.map);
  int n = 0;
  for (const char *h : {"[Command]", "[freemem]", "[freetext]", "[menu]", "[add]", "[keys]"})
    seed("map", "section" + std::to_string(n++), section(sample.map, h));
  seed("map", "addbin", "[addbin]\r\n0x10000\r\n0x4000000\r\n");

  // Refill and analysis: the image up to the end of its menus (key tables, texts, commands,
  // menus). The refill's first 16 bytes are its slots: point them at the sample's key slots.
  Bytes menus = prefix(img, sample::kMenusEnd);
  seed("analysis", "menus", menus);
  seed("analysis", "keytables", prefix(img, sample::kKeyTables + 0x40));
  Bytes refill = menus;
  const std::uint32_t slots[] = {sample::kSlotUp,       sample::kSlotC,    sample::kSlotDown,
                                 sample::kSlotSoftLeft, sample::kCalendar, sample::kMainMenu};
  for (std::size_t i = 0; i < 6; ++i)
    (void)putBytes(refill, static_cast<std::int64_t>(i * 4),
                   longToBytes(static_cast<std::int32_t>(slots[i])));
  seed("refill", "sample-slots", refill);
  seed("refill", "self", Bytes{0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0, 12});

  // Edit scripts over the nodes of the loaded sample.
  fuzz::FuzzHost host;
  Editor editor(host, fuzz::workDir());
  editor.startUp(sample.imagePath);
  editor.confirmLanguage();
  std::vector<std::string> lkeys, tkeys;
  for (const Node *r : editor.model.lmenu.roots())
    collect(*r, lkeys);
  for (const Node *r : editor.model.tMenu.roots())
    collect(*r, tkeys);
  if (lkeys.empty() || tkeys.empty())
    fuzz::fail("the sample's trees are empty");
  std::string script;
  std::size_t i = 0;
  for (const auto &k : lkeys) {
    const std::string key = cp1251ToUtf8(k);
    const std::string res = cp1251ToUtf8(tkeys[i++ % tkeys.size()]);
    const std::string one = "rename " + key + " Новое имя\ntitle " + key + " Заголовок\nup " + key +
                            "\ndown " + key + "\nadd " + key + " " + res + "\n";
    seed("edits", "node" + std::to_string(i), one);
    script += one;
  }
  seed("edits", "all", script);
  seed("edits", "delete",
       "# remove the first key's items\ndelete " + cp1251ToUtf8(lkeys[1]) + "\nkey " +
           cp1251ToUtf8(lkeys[0]) + " 46\n");

  // A patch saved from those edits, and its undo patch; an empty patch.
  (void)cli::runEditText(editor, script);
  (void)SetUpdate(editor.fw, editor.model, [&host] { host.yieldEvents(); });
  const DiffResult diff = diffImages(img, editor.fw.bin);
  seed("dif", "patch", buildDif(diff.patch));
  seed("dif", "undo", buildDif(diff.undo));
  seed("dif", "empty", buildDif({}));
  seed("dif", "one", buildDif({DifBlock{16, Bytes{1, 2, 3}}}));

  std::ofstream dict(outDir / "edits.dict", std::ios::trunc);
  std::set<std::string> words{"rename ", "title ", "delete ", "key ", "up ", "down ",
                              "add ",    "undo",   "redo",    "\n",   "# "};
  for (const auto &k : lkeys)
    words.insert(cp1251ToUtf8(k));
  for (const auto &k : tkeys)
    words.insert(cp1251ToUtf8(k));
  for (const auto &w : words)
    dict << quoted(w) << '\n';
  std::printf("corpora written to %s (%zu key nodes, %zu resource nodes)\n", outDir.c_str(),
              lkeys.size(), tkeys.size());
  return 0;
}
