// Carrying a map to another version of the firmware, line by line: the old map's lines are
// written again with the addresses the new image holds them at, or left out.

#include "analysis/mapport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "analysis/analysis.h"
#include "core/bytes.h"
#include "map/mapread.h"
#include "map/reader.h"
#include "menus/records.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

std::string hex(std::int64_t v) { return "0x" + hexUpper(static_cast<std::uint32_t>(v)); }

// What a menu's records say, in words: its title and its items' texts. Text numbers differ
// between versions; the texts they name do not.
struct MenuWords {
  std::optional<std::string> title;
  std::vector<std::string> items; // in menu order
};

std::optional<MenuWords> menuWords(const Firmware &fw, const Marks &marks, std::int64_t at) {
  std::int32_t running = 0;
  const DecodedMenu menu = decodeMenu(fw.bin, at, marks, running);
  if (!menu.isMenu || menu.items.empty())
    return std::nullopt;
  const auto text = [&](std::int64_t n) {
    return n >= 0 && static_cast<std::size_t>(n) < fw.texts.size()
               ? fw.texts[static_cast<std::size_t>(n)]
               : std::string("\x01?");
  };
  MenuWords w;
  if (menu.title)
    w.title = text(*menu.title);
  for (const auto &item : menu.items)
    w.items.push_back(text(item.textNumber));
  return w;
}

std::string signature(const MenuWords &w) {
  std::string sig = w.title ? *w.title : std::string("\x02");
  sig += '\x03' + std::to_string(w.items.size());
  for (const auto &item : w.items)
    sig += '\x03' + item;
  return sig;
}

// How many of a's item texts b holds too, each of b's counted once.
std::size_t sharedItems(std::vector<std::string> a, std::vector<std::string> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::size_t shared = 0;
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] == b[j]) {
      ++shared;
      ++i;
      ++j;
    } else if (a[i] < b[j]) {
      ++i;
    } else {
      ++j;
    }
  }
  return shared;
}

// Where something of the old image lies in the new one.
struct Found {
  int count = 0;
  std::int64_t at = 0;
  void add(std::int64_t p) {
    if (count++ == 0)
      at = p;
  }
};

// The new image's menus, indexed once: by their whole wording, and by title.
class MenuIndex {
public:
  MenuIndex(const Firmware &fw, const Marks &marks) {
    std::array<std::uint8_t, 16> open{};
    open[0] = marks.initMark;
    const ByteView bin(fw.bin);
    for (auto p = findBytes(bin, ByteView(open)); p; p = findBytes(bin, ByteView(open), *p + 1)) {
      auto words = menuWords(fw, marks, static_cast<std::int64_t>(*p));
      if (!words)
        continue;
      exact_[signature(*words)].add(static_cast<std::int64_t>(*p));
      if (words->title && !words->title->empty())
        byTitle_[*words->title].push_back({static_cast<std::int64_t>(*p), std::move(words->items)});
    }
  }

  // The menu with the same wording; else, in a version that added or removed items, the one
  // menu with the same title whose items are for the most part the old menu's.
  [[nodiscard]] Found find(const MenuWords &old) const {
    if (const auto it = exact_.find(signature(old)); it != exact_.end())
      return it->second;
    Found f;
    if (!old.title || old.title->empty())
      return f;
    const auto titled = byTitle_.find(*old.title);
    if (titled == byTitle_.end())
      return f;
    // A title that many menus share tells none of them apart: their items are not compared
    // (which would cost the old map's menus times those of the image).
    constexpr std::size_t kMaxSameTitle = 64;
    if (titled->second.size() > kMaxSameTitle) {
      f.count = static_cast<int>(titled->second.size());
      return f;
    }
    for (const auto &[at, items] : titled->second)
      if (2 * sharedItems(old.items, items) > std::max(old.items.size(), items.size()))
        f.add(at);
    return f;
  }

private:
  struct Titled {
    std::int64_t at;
    std::vector<std::string> items;
  };
  std::unordered_map<std::string, Found> exact_;
  std::unordered_map<std::string, std::vector<Titled>> byTitle_;
};

// Commands are found by the bytes at their address: every wanted window of old bytes is
// counted wherever it lies in the new image, in one pass. The pass reads 8 bytes every 16:
// a window found at p holds the 8 bytes at the first multiple of 16 from p, at one of its
// first 16 offsets, so each window's 8-byte pieces at those offsets are indexed, and every
// place the pass meets one of them is compared whole. A window of one byte value (erased
// flash) would meet its pieces all through the free space: it is counted from the runs of
// that byte instead.
constexpr std::size_t kWindow = 32;

class WindowSearch {
public:
  // Returns the handle of the window of old bytes at `at`, or -1 when it does not fit.
  int want(ByteView old, std::int64_t at) {
    if (at < 0 || !inRange(old.size(), at, kWindow))
      return -1;
    windows_.push_back(old.subspan(static_cast<std::size_t>(at), kWindow));
    return static_cast<int>(windows_.size()) - 1;
  }

  void run(ByteView bin) {
    found_.assign(windows_.size(), Found{});
    if (bin.size() < kWindow || windows_.empty())
      return;
    // Equal windows are looked for once.
    std::vector<int> order(windows_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
      order[i] = static_cast<int>(i);
    const auto bytesOf = [&](int w) { return windows_[static_cast<std::size_t>(w)].data(); };
    std::sort(order.begin(), order.end(), [&](int x, int y) {
      const int c = std::memcmp(bytesOf(x), bytesOf(y), kWindow);
      return c < 0 || (c == 0 && x < y);
    });
    std::vector<int> owner(windows_.size()); // the first of the equal windows
    std::vector<int> unique;
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i == 0 || std::memcmp(bytesOf(order[i - 1]), bytesOf(order[i]), kWindow) != 0)
        unique.push_back(order[i]);
      owner[static_cast<std::size_t>(order[i])] = unique.back();
    }
    std::vector<Found> counted(windows_.size());
    std::vector<Piece> pieces;
    for (const int w : unique) {
      const std::uint8_t *bytes = bytesOf(w);
      if (std::all_of(bytes, bytes + kWindow, [&](std::uint8_t b) { return b == bytes[0]; })) {
        counted[static_cast<std::size_t>(w)] = countRuns(bin, bytes[0]);
        continue;
      }
      for (std::uint32_t j = 0; j < kStride; ++j)
        pieces.push_back({load(bytes + j), w, j});
    }
    scan(bin, pieces, counted);
    for (std::size_t i = 0; i < windows_.size(); ++i)
      found_[i] = counted[static_cast<std::size_t>(owner[i])];
  }
  [[nodiscard]] Found found(int handle) const {
    return handle < 0 ? Found{} : found_[static_cast<std::size_t>(handle)];
  }

private:
  static constexpr std::size_t kStride = 16;
  static constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  struct Piece {
    std::uint64_t bytes; // the 8 bytes at offset j of window w
    int w;
    std::uint32_t j;
  };

  static std::uint64_t load(const std::uint8_t *p) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, 8);
    return v;
  }
  static void count(Found &f, std::int64_t p) { f.at = f.count++ == 0 ? p : std::min(f.at, p); }

  // The places of a window of kWindow bytes of `value`: in every run of it at least that
  // long, at each start that leaves the window inside the run. A run that long holds a whole
  // aligned group of kStride bytes, which is where it is met.
  static Found countRuns(ByteView bin, std::uint8_t value) {
    Found f;
    const std::uint64_t all = kOnes * value;
    const std::size_t n = bin.size();
    for (std::size_t t = 0; t + kStride <= n;) {
      if (load(bin.data() + t) != all || load(bin.data() + t + 8) != all) {
        t += kStride;
        continue;
      }
      std::size_t from = t;
      while (from > 0 && bin[from - 1] == value)
        --from;
      const std::size_t to = firstOtherThan(bin, value, t + kStride, n);
      if (to - from >= kWindow) {
        count(f, static_cast<std::int64_t>(from));
        f.count += static_cast<int>(to - from - kWindow);
      }
      t = (to + kStride - 1) / kStride * kStride;
    }
    return f;
  }

  // The pass over the image: the 8 bytes at every multiple of kStride, looked up among the
  // pieces (a bit table first: most of the image holds none of them), each hit compared.
  void scan(ByteView bin, std::vector<Piece> &pieces, std::vector<Found> &counted) const {
    if (pieces.empty())
      return;
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) {
      return a.bytes < b.bytes || (a.bytes == b.bytes && (a.w < b.w || (a.w == b.w && a.j < b.j)));
    });
    // Open addressing over the distinct pieces, each slot the range of its entries.
    struct Slot {
      std::uint64_t bytes = 0;
      std::uint32_t begin = 0, end = 0; // end 0: empty
    };
    int bits = 6;
    while ((std::size_t{1} << bits) < 2 * pieces.size())
      ++bits;
    const std::size_t mask = (std::size_t{1} << bits) - 1;
    const int shift = 64 - bits;
    std::vector<Slot> slots(mask + 1);
    std::vector<std::uint64_t> filter((std::size_t{1} << (bits + 3)) / 64, 0);
    const int filterShift = 64 - (bits + 3);
    const auto hash = [](std::uint64_t v) { return v * 0x9E3779B97F4A7C15ull; };
    for (std::size_t i = 0; i < pieces.size();) {
      std::size_t e = i;
      while (e < pieces.size() && pieces[e].bytes == pieces[i].bytes)
        ++e;
      const std::uint64_t h = hash(pieces[i].bytes);
      for (std::size_t at = h >> shift;; at = (at + 1) & mask)
        if (slots[at].end == 0) {
          slots[at] = {pieces[i].bytes, static_cast<std::uint32_t>(i),
                       static_cast<std::uint32_t>(e)};
          break;
        }
      filter[(h >> filterShift) / 64] |= std::uint64_t{1} << ((h >> filterShift) % 64);
      i = e;
    }

    const std::size_t n = bin.size();
    const std::uint8_t *data = bin.data();
    // The run of one byte value last met, [runFrom, runTo): inside it no window of other
    // bytes can lie.
    std::size_t runFrom = 0, runTo = 0;
    std::uint8_t runValue = 0;
    for (std::size_t t = 0; t + 8 <= n; t += kStride) {
      const std::uint64_t v = load(data + t);
      const std::uint64_t h = hash(v);
      if ((filter[(h >> filterShift) / 64] >> ((h >> filterShift) % 64) & 1) == 0)
        continue;
      const Slot *slot = nullptr;
      for (std::size_t at = h >> shift; slots[at].end != 0; at = (at + 1) & mask)
        if (slots[at].bytes == v) {
          slot = &slots[at];
          break;
        }
      if (slot == nullptr)
        continue;
      // Every window that may hold these bytes lies within [lo, hi).
      const std::size_t lo = t >= kStride - 1 ? t - (kStride - 1) : 0;
      const std::size_t hi = std::min(n, t + kWindow);
      if (v == kOnes * (v & 0xFF)) {
        const auto value = static_cast<std::uint8_t>(v);
        if (value != runValue || t < runFrom || t >= runTo) {
          runValue = value;
          runFrom = t;
          while (runFrom > lo && data[runFrom - 1] == value)
            --runFrom;
          runTo = firstOtherThan(bin, value, t + 8, n);
        }
        if (runFrom <= lo && hi <= runTo)
          continue;
      }
      for (std::uint32_t k = slot->begin; k < slot->end; ++k) {
        const Piece &piece = pieces[k];
        if (t < piece.j || t - piece.j + kWindow > n)
          continue;
        const std::size_t p = t - piece.j;
        if (std::memcmp(data + p, windows_[static_cast<std::size_t>(piece.w)].data(), kWindow) == 0)
          count(counted[static_cast<std::size_t>(piece.w)], static_cast<std::int64_t>(p));
      }
    }
  }

  std::vector<ByteView> windows_;
  std::vector<Found> found_;
};

// The key slots the known key tables give, by key name.
std::unordered_map<std::string, std::int32_t> keySlots(const Firmware &fw) {
  Model model;
  model.tMenu.addRoot("p", "p");
  (void)findKeyTables(fw, model);
  std::unordered_map<std::string, std::int32_t> out;
  for (const Node *k : model.lmenu.roots())
    if (const auto *slot = tagNumber(k->tag))
      out[k->key] = *slot;
  return out;
}

bool allFiller(ByteView bin, std::int64_t from, std::int64_t to) {
  if (from < 0 || to > static_cast<std::int64_t>(bin.size()) || from >= to)
    return false;
  const std::uint8_t f = bin[static_cast<std::size_t>(from)];
  if (f != 0xFF && f != 0x00)
    return false;
  return std::all_of(bin.begin() + from, bin.begin() + to, [f](std::uint8_t b) { return b == f; });
}

class Porter {
public:
  Porter(std::string_view map, const Firmware &oldFw, const Firmware &newFw)
      : map_(map), old_(oldFw), new_(newFw) {
    // The opcodes and the old map's entries as the load reads them.
    Model full;
    full.tMenu.addRoot("m", "m");
    full.tMenu.addRoot("p", "p");
    Firmware scratch;
    scratch.textCount = oldFw.textCount;
    SkipList skipped;
    readMapContent(map, MapPass::Check, scratch, full, {}, skipped);
    marks_ = full.marks;
    for (const auto &s : skipped.finish())
      readerSkipped_.push_back(s.line);
  }

  MapPortResult run() {
    prepare();
    MapReader reader(map_);
    MapLine line;
    // [menu] depths: a line below a dropped one moves up by one level per dropped ancestor.
    std::vector<std::pair<int, bool>> nesting; // depth as written, dropped
    while (reader.next(line)) {
      std::string out(line.text);
      bool keep = true;
      if (line.kind == MapLineKind::Entry && !skippedByReader(line.number)) {
        current_ = &line;
        switch (line.section) {
        case MapSection::Menu:
          keep = portMenu(out, nesting);
          break;
        case MapSection::Add:
          keep = portNamed(out, counts(1), handleOf(line.number));
          break;
        case MapSection::Keys:
          keep = portKey(out);
          break;
        case MapSection::FreeText:
          keep = portFreeText(out);
          break;
        case MapSection::FreeMem:
          keep = portFreeMem(out);
          break;
        case MapSection::Command:
          hold(kCommandCounts, false);
          break;
        case MapSection::AddBin:
          hold(kAddBinCounts, false);
          break;
        default:
          break;
        }
      } else if (line.kind == MapLineKind::Entry || line.kind == MapLineKind::Skipped) {
        keep = false; // what the reader would pass over is not carried
      }
      if (keep)
        lines_.push_back({line.number, std::move(out)});
    }
    settleHeld();
    for (const auto &l : lines_)
      result_.text += l.second + "\r\n";
    std::sort(result_.dropped.begin(), result_.dropped.end(),
              [](const SkippedLine &a, const SkippedLine &b) { return a.line < b.line; });
    return std::move(result_);
  }

private:
  [[nodiscard]] bool skippedByReader(int line) const {
    return std::binary_search(readerSkipped_.begin(), readerSkipped_.end(), line);
  }

  PortCounts &counts(std::size_t i) { return result_.counts[i]; }

  // [command], [addbin] and [freetext] name nothing that lies in the image: they are carried
  // as they stand (or, for [freetext], moved with the text count) when the new image is
  // another version of the old one. That shows in the entries that are found in it; when
  // none of them is, the image is some other firmware and nothing of the map is carried.
  static constexpr std::size_t kFreeTextCounts = 3, kCommandCounts = 5, kAddBinCounts = 6;
  struct Held {
    int line;
    std::string text;
    std::size_t section;
    bool moved;
  };

  void hold(std::size_t section, bool moved) {
    held_.push_back({current_->number, std::string(current_->text), section, moved});
  }

  void settleHeld() {
    int found = 0;
    for (std::size_t i = 0; i < result_.counts.size(); ++i)
      if (i != kFreeTextCounts && i != kCommandCounts && i != kAddBinCounts)
        found += result_.counts[i].carried();
    for (const Held &h : held_) {
      PortCounts &c = counts(h.section);
      if (found > 0) {
        ++(h.moved ? c.moved : c.unchanged);
        continue;
      }
      ++c.dropped;
      result_.dropped.push_back(
          {h.line, h.text, "ничего из карты в новом образе не найдено: это другая прошивка"});
      std::erase_if(lines_, [&](const auto &l) { return l.first == h.line; });
    }
  }
  [[nodiscard]] int handleOf(int line) const {
    const auto it = commandHandles_.find(line);
    return it == commandHandles_.end() ? -1 : it->second;
  }

  void drop(PortCounts &c, const std::string &reason) {
    ++c.dropped;
    result_.dropped.push_back({current_->number, std::string(current_->text), reason});
  }

  // One pass over the map before the port: the windows of the commands (and of [menu]
  // entries that are no menu), so that the new image is searched once for all of them.
  void prepare() {
    result_.counts = {{"[menu]"},    {"[add]"},     {"[keys]"},  {"[freetext]"},
                      {"[freemem]"}, {"[command]"}, {"[addbin]"}};
    MapReader reader(map_);
    MapLine line;
    while (reader.next(line)) {
      if (line.kind != MapLineKind::Entry || skippedByReader(line.number))
        continue;
      if (line.section != MapSection::Menu && line.section != MapSection::Add)
        continue;
      NamedEntry e;
      if (parseNamedEntry(line.text, e))
        continue;
      const bool isMenu = byteAt(old_.bin, e.number) == marks_.initMark;
      commandHandles_[line.number] =
          line.section == MapSection::Add || !isMenu ? search_.want(old_.bin, e.number) : -1;
    }
    search_.run(new_.bin);
    menus_.emplace(new_, marks_);
    oldKeys_ = keySlots(old_);
    newKeys_ = keySlots(new_);
  }

  // The entry's patch list moved with it: each offset by the same distance, checked against
  // the bytes the new image holds there.
  std::optional<std::string> portPatchList(std::string_view tag, std::int64_t delta) const {
    if (tag.empty() || delta == 0)
      return std::string(tag);
    std::string out;
    std::size_t from = 0;
    for (int field = 0; from <= tag.size(); ++field) {
      const auto comma = std::min(tag.find(',', from), tag.size());
      const std::string_view part = tag.substr(from, comma - from);
      if (field % 2 == 0) {
        if (!isHexText(part) || part.empty() || part.size() > 7)
          return std::nullopt;
        const std::int64_t offset = std::stoll(std::string(part), nullptr, 16);
        const std::int64_t moved = offset + delta;
        if (moved < 0 || !inRange(new_.bin.size(), moved, 1) ||
            byteAt(old_.bin, offset) != byteAt(new_.bin, moved))
          return std::nullopt;
        out += hexUpper(static_cast<std::uint32_t>(moved));
      } else {
        out += part;
      }
      if (comma >= tag.size())
        break;
      out += ',';
      from = comma + 1;
    }
    return out;
  }

  // Rewrites a name=number[,tag] line with the new number; false when it is left out.
  bool rewrite(std::string &out, PortCounts &c, const NamedEntry &e, const Found &f) {
    if (f.count == 0) {
      drop(c, "в новом образе не найдено");
      return false;
    }
    if (f.count > 1) {
      drop(c, "в новом образе найдено мест: " + std::to_string(f.count));
      return false;
    }
    const auto [placed, fresh] = placed_.emplace(f.at, current_->number);
    if (!fresh) {
      drop(c, "в новом образе то же место, что у строки " + std::to_string(placed->second));
      return false;
    }
    const auto tag = portPatchList(e.tag, f.at - e.number);
    if (!tag) {
      drop(c, "список правок не переносится: байты по его адресам другие");
      return false;
    }
    out = std::string(e.name) + "=" + hex(f.at) + (tag->empty() ? "" : "," + *tag);
    ++(f.at == e.number ? c.unchanged : c.moved);
    return true;
  }

  bool portNamed(std::string &out, PortCounts &c, int handle) {
    NamedEntry e;
    if (parseNamedEntry(current_->text, e))
      return false;
    return rewrite(out, c, e, search_.found(handle));
  }

  bool portMenu(std::string &out, std::vector<std::pair<int, bool>> &nesting) {
    NamedEntry e;
    if (parseNamedEntry(current_->text, e))
      return false;
    const auto depth = static_cast<int>(std::min(e.name.find_first_not_of(' '), e.name.size()));
    while (!nesting.empty() && nesting.back().first >= depth)
      nesting.pop_back();
    const auto droppedAbove = static_cast<int>(
        std::count_if(nesting.begin(), nesting.end(), [](const auto &n) { return n.second; }));
    bool kept = false;
    if (const auto handle = commandHandles_.find(current_->number);
        handle != commandHandles_.end() && handle->second >= 0) {
      kept = rewrite(out, counts(0), e, search_.found(handle->second));
    } else {
      const auto words = menuWords(old_, marks_, e.number);
      kept = rewrite(out, counts(0), e, words ? menus_->find(*words) : Found{});
    }
    nesting.emplace_back(depth, !kept);
    if (kept && droppedAbove > 0)
      out.erase(0, static_cast<std::size_t>(std::min(droppedAbove, depth)));
    return kept;
  }

  bool portKey(std::string &out) {
    NamedEntry e;
    if (parseNamedEntry(current_->text, e))
      return false;
    PortCounts &c = counts(2);
    // The key table the old slot lies in names the key; the new image's table gives its slot.
    std::optional<std::string> tableKey;
    for (const auto &[key, slot] : oldKeys_)
      if (slot == e.number)
        tableKey = key;
    if (!tableKey) {
      drop(c, "слот не лежит в известной таблице кнопок");
      return false;
    }
    const auto slot = newKeys_.find(*tableKey);
    if (slot == newKeys_.end()) {
      drop(c, "в новом образе таблица этой кнопки не найдена");
      return false;
    }
    out = std::string(e.name) + "=" + hex(slot->second);
    ++(slot->second == e.number ? c.unchanged : c.moved);
    return true;
  }

  bool portFreeText(std::string &out) {
    PortCounts &c = counts(kFreeTextCounts);
    const std::string text(current_->text);
    // The keyword form counts from the image's own text count: it holds for any version.
    if (text.find("end") != std::string::npos || text.find("END") != std::string::npos) {
      hold(kFreeTextCounts, false);
      return true;
    }
    Model scratch;
    (void)applyFreeTextEntry(text, old_.textCount, scratch);
    if (scratch.freeTextStart <= 0) {
      drop(c, "диапазон не прочитан");
      return false;
    }
    const std::int64_t shift = std::int64_t{new_.textCount} - old_.textCount;
    const std::int64_t start = scratch.freeTextStart + shift;
    const std::int64_t end = scratch.freeTextEnd + shift;
    if (start <= new_.textCount || end < start || end > 0xFFFF) {
      drop(c, "диапазон не помещается после текстов нового образа");
      return false;
    }
    out = hex(start) + "-" + hex(end);
    hold(kFreeTextCounts, shift != 0);
    return true;
  }

  bool portFreeMem(std::string &out) {
    PortCounts &c = counts(4);
    Model scratch;
    (void)applyFreeMemEntry(current_->text, scratch);
    const std::int64_t start = scratch.insideStart;
    const std::int64_t end = scratch.insideEnd;
    if (start >= end) {
      drop(c, "область пуста");
      return false;
    }
    if (allFiller(old_.bin, start, end) && allFiller(new_.bin, start, end) &&
        byteAt(old_.bin, start) == byteAt(new_.bin, start)) {
      ++c.unchanged;
      return true;
    }
    // The bytes in front of the area, found once in the new image, lead to its run.
    constexpr std::int64_t kAnchor = 32;
    if (start < kAnchor || !allFiller(old_.bin, start, end)) {
      drop(c, "область в старом образе не заполнитель");
      return false;
    }
    const ByteView anchor = ByteView(old_.bin).subspan(static_cast<std::size_t>(start - kAnchor),
                                                       static_cast<std::size_t>(kAnchor));
    const ByteView bin(new_.bin);
    const auto first = findBytes(bin, anchor);
    if (!first || findBytes(bin, anchor, *first + 1)) {
      drop(c, first ? "в новом образе найдено несколько мест" : "в новом образе не найдено");
      return false;
    }
    const std::int64_t moved = static_cast<std::int64_t>(*first) + kAnchor;
    if (!allFiller(bin, moved, moved + (end - start))) {
      drop(c, "в новом образе на этом месте не заполнитель");
      return false;
    }
    out = hex(moved) + "-" + hex(moved + (end - start));
    ++c.moved;
    return true;
  }

  std::string_view map_;
  const Firmware &old_;
  const Firmware &new_;
  Marks marks_;
  std::vector<int> readerSkipped_; // in line order
  std::unordered_map<int, int> commandHandles_;
  WindowSearch search_;
  std::optional<MenuIndex> menus_;
  std::unordered_map<std::string, std::int32_t> oldKeys_, newKeys_;
  std::unordered_map<std::int64_t, int> placed_;
  const MapLine *current_ = nullptr;
  std::vector<std::pair<int, std::string>> lines_; // written so far: old line number, text
  std::vector<Held> held_;
  MapPortResult result_;
};

} // namespace

std::vector<std::string> portReportLines(const MapPortResult &r) {
  std::vector<std::string> out;
  for (const auto &c : r.counts)
    out.push_back(std::string(c.section) + ": перенесено " + std::to_string(c.carried()) +
                  " (сдвинуто " + std::to_string(c.moved) + ", на месте " +
                  std::to_string(c.unchanged) + "), отброшено " + std::to_string(c.dropped));
  for (const auto &d : r.dropped)
    out.push_back("отброшена строка " + std::to_string(d.line) + ": " + d.reason + ": " +
                  cp1251ToUtf8(d.text));
  return out;
}

int portCarried(const MapPortResult &r) {
  int n = 0;
  for (const auto &c : r.counts)
    n += c.carried();
  return n;
}

int portDropped(const MapPortResult &r) {
  int n = 0;
  for (const auto &c : r.counts)
    n += c.dropped;
  return n;
}

MapPortResult portMap(std::string_view oldMap, const Firmware &oldFw, const Firmware &newFw) {
  return Porter(oldMap, oldFw, newFw).run();
}

} // namespace tirvol
