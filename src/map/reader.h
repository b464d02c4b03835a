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

enum class MapSection { None, Keys, Menu, FreeText, FreeMem, Add, Command, AddBin, Unknown };

enum class MapLineKind { Comment, Blank, Header, Entry, Skipped };

struct MapLine {
  int number = 0;        // 1-based
  std::string_view text; // without its line end
  MapLineKind kind = MapLineKind::Blank;
  MapSection section = MapSection::None; // the section the line opens or belongs to
  const char *reason = nullptr;          // for Skipped: why (UTF-8)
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
  MapSection section_ = MapSection::None;
};

// The section a header line opens: one of the seven known headers, compared lower-cased and
// exactly, or Unknown.
[[nodiscard]] MapSection sectionOfHeader(std::string_view line);

} // namespace tirvol
