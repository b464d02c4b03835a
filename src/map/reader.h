#pragma once
// The one reader of resource map text. It walks the map once, line by line, and classifies
// every line: comment, blank, section header, entry of the current section, or a line the
// reader itself passes over (before the first header, an unknown header and its lines). The
// full load, the file-insertion pass and the map check all take their lines from here.
//
// Lines end at CR LF or at a lone CR; a lone LF does not end a line and stays part of it.
// The text is Windows-1251 and is handed out as views into the map content.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tirvol {

struct MapSectionRow; // map/section.h

enum class MapLineKind { Comment, Blank, Header, Entry, Skipped };

struct MapLine {
  int number = 0;        // 1-based
  std::string_view text; // without its line end
  MapLineKind kind = MapLineKind::Blank;
  // The kind of line the header opens, or of the entry (map/sections.h); nothing before the
  // first header and below an unknown one.
  const MapSectionRow *section = nullptr;
  const char *reason = nullptr; // for Skipped: why (UTF-8)
};

class MapReader {
public:
  explicit MapReader(std::string_view content) : content_(content) {}

  // The next line; false at the end of the map.
  bool next(MapLine &line);

private:
  std::string_view content_;
  std::size_t pos_ = 0;
  int number_ = 0;
  // Where the lines read so far leave the reader: before any header, below a known one
  // (section_), below an unknown one.
  enum class Place { BeforeHeaders, Known, Unknown } place_ = Place::BeforeHeaders;
  const MapSectionRow *section_ = nullptr;
};

} // namespace tirvol
