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
#include "map/reader.h"
#include "map/sections.h"
#include "menus/records.h"
#include "text/cp1251.h"

namespace tirvol {

namespace {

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

// Carries the map line by line: each entry by its kind of map line (map/sections.h), every
// other line (headers, comments, blank lines) as it stands.
class Porter final : public SectionPort {
public:
  Porter(std::string_view map, const Firmware &oldFw, const Firmware &newFw)
      : map_(map), old_(oldFw), new_(newFw) {
    // The opcodes and the old map's entries as the load reads them.
    Model full;
    Firmware scratch;
    scratch.textCount = oldFw.textCount;
    for (const auto &s : readMapAsChecked(map, scratch, full))
      readerSkipped_.push_back(s.line);
    marks_ = full.marks;
  }

  MapPortResult run() {
    prepare();
    MapReader reader(map_);
    MapLine entry;
    while (reader.next(entry)) {
      bool keep = true;
      if (isPorted(entry)) {
        begin(entry);
        keep = entry.section->port(*this);
      } else {
        out = std::string(entry.text);
        // What the reader would pass over is not carried.
        keep = entry.kind != MapLineKind::Entry && entry.kind != MapLineKind::Skipped;
      }
      if (keep)
        lines_.push_back({entry.number, std::move(out)});
    }
    settleHeld();
    for (const auto &l : lines_)
      result_.text += l.second + "\r\n";
    std::sort(result_.dropped.begin(), result_.dropped.end(),
              [](const SkippedLine &a, const SkippedLine &b) { return a.line < b.line; });
    return std::move(result_);
  }

  [[nodiscard]] const Firmware &oldImage() const override { return old_; }
  [[nodiscard]] const Firmware &newImage() const override { return new_; }
  [[nodiscard]] const Marks &marks() const override { return marks_; }

  void wantBytes(std::int64_t at) override { byteHandles_[line] = search_.want(old_.bin, at); }
  [[nodiscard]] std::optional<Found> bytesInNew() const override {
    const auto it = byteHandles_.find(line);
    if (it == byteHandles_.end() || it->second < 0)
      return std::nullopt;
    return search_.found(it->second);
  }
  [[nodiscard]] Found menuInNew(std::int64_t at) const override {
    const auto words = menuWords(old_, marks_, at);
    return words ? menus_->find(*words) : Found{};
  }
  [[nodiscard]] std::optional<std::string> keyOfOldSlot(std::int32_t slot) const override {
    std::optional<std::string> key;
    for (const auto &[name, at] : oldKeys_)
      if (at == slot)
        key = name;
    return key;
  }
  [[nodiscard]] std::optional<std::int32_t> newSlotOf(const std::string &key) const override {
    const auto it = newKeys_.find(key);
    return it == newKeys_.end() ? std::nullopt : std::optional<std::int32_t>(it->second);
  }

  bool rewrite(const NamedEntry &e, const Found &f) override {
    if (f.count == 0) {
      drop("в новом образе не найдено");
      return false;
    }
    if (f.count > 1) {
      drop("в новом образе найдено мест: " + std::to_string(f.count));
      return false;
    }
    const auto [placed, fresh] = placed_.emplace(f.at, line);
    if (!fresh) {
      drop("в новом образе то же место, что у строки " + std::to_string(placed->second));
      return false;
    }
    const auto tag = portPatchList(e.tag, f.at - e.number);
    if (!tag) {
      drop("список правок не переносится: байты по его адресам другие");
      return false;
    }
    out = std::string(e.name) + "=" + mapHex(f.at) + (tag->empty() ? "" : "," + *tag);
    carried(f.at != e.number);
    return true;
  }
  void carried(bool moved) override { ++(moved ? counts().moved : counts().unchanged); }
  void drop(const std::string &reason) override {
    ++counts().dropped;
    result_.dropped.push_back(SkippedLine::of(line, text, reason));
  }
  void hold(bool moved) override { held_.push_back({line, std::string(text), &row(), moved}); }

private:
  [[nodiscard]] bool isPorted(const MapLine &entry) const {
    return entry.kind == MapLineKind::Entry &&
           !std::binary_search(readerSkipped_.begin(), readerSkipped_.end(), entry.number);
  }

  void begin(const MapLine &entry) {
    enter(*entry.section);
    line = entry.number;
    text = entry.text;
    out = std::string(entry.text);
  }

  PortCounts &counts() { return result_.counts[static_cast<std::size_t>(row().reportPlace)]; }

  // Lines held until the whole map is ported: carried when some entry was found in the new
  // image, else dropped (the image is some other firmware, and nothing of the map is carried).
  struct Held {
    int line;
    std::string text;
    const MapSectionRow *row;
    bool moved;
  };

  void settleHeld() {
    int found = 0;
    for (const PortCounts &c : result_.counts)
      found += c.carried();
    for (const Held &h : held_) {
      PortCounts &c = result_.counts[static_cast<std::size_t>(h.row->reportPlace)];
      if (found > 0) {
        ++(h.moved ? c.moved : c.unchanged);
        continue;
      }
      ++c.dropped;
      result_.dropped.push_back(SkippedLine::of(
          h.line, h.text, "ничего из карты в новом образе не найдено: это другая прошивка"));
      std::erase_if(lines_, [&](const auto &l) { return l.first == h.line; });
    }
  }

  // One walk over the map before the port: the bytes the entries look for, so that the new
  // image is searched once for all of them; the new image's menus and both images' key slots.
  void prepare() {
    const auto sections = mapSections();
    result_.counts.resize(sections.size());
    for (const MapSectionRow *row : sections)
      result_.counts[static_cast<std::size_t>(row->reportPlace)].section = row->header;
    MapReader reader(map_);
    MapLine entry;
    while (reader.next(entry))
      if (isPorted(entry) && entry.section->portPrepare) {
        begin(entry);
        entry.section->portPrepare(*this);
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
    std::string patched;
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
        patched += hexUpper(static_cast<std::uint32_t>(moved));
      } else {
        patched += part;
      }
      if (comma >= tag.size())
        break;
      patched += ',';
      from = comma + 1;
    }
    return patched;
  }

  std::string_view map_;
  const Firmware &old_;
  const Firmware &new_;
  Marks marks_;
  std::vector<int> readerSkipped_;           // in line order
  std::unordered_map<int, int> byteHandles_; // line → the window it looks for
  WindowSearch search_;
  std::optional<MenuIndex> menus_;
  std::unordered_map<std::string, std::int32_t> oldKeys_, newKeys_;
  std::unordered_map<std::int64_t, int> placed_;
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
    out.push_back("отброшена строка " + std::to_string(d.line) + ": " + d.text + ": " +
                  cp1251ToUtf8(d.content));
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
