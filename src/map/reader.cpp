/*
 * Cuts map text into lines and labels each from its first character and the section in force. A
 * header replaces that section for the lines behind it, so lines must be taken in order. The views
 * handed out point into the caller's content, which must outlive them.
 */
#include "map/reader.h"

#include <array>
#include <string>
#include <utility>

#include "text/cp1251.h"

namespace tirvol {

namespace {

constexpr std::array<std::pair<std::string_view, MapSection>, 7> kHeaders{{
    {"[keys]", MapSection::Keys},
    {"[menu]", MapSection::Menu},
    {"[freetext]", MapSection::FreeText},
    {"[freemem]", MapSection::FreeMem},
    {"[add]", MapSection::Add},
    {"[command]", MapSection::Command},
    {"[addbin]", MapSection::AddBin},
}};

// Must cover the longest name in kHeaders, since sectionOfHeader rejects longer lines before
// searching the table.
constexpr std::size_t kLongestHeader = 10; // "[freetext]"

// True for empty text too, so next() can call front() after this test; a tab counts as content.
bool isSpacesOnly(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

} // namespace

MapSection sectionOfHeader(std::string_view line) {
  if (line.size() > kLongestHeader)
    return MapSection::Unknown;
  const std::string lower = lowerCp1251(line);
  for (const auto &[header, section] : kHeaders)
    if (lower == header)
      return section;
  return MapSection::Unknown;
}

bool MapReader::next(MapLine &line) {
  if (pos_ >= content_.size())
    return false;
  const std::size_t cr = content_.find('\r', pos_);
  const std::size_t end = cr == std::string_view::npos ? content_.size() : cr;
  line = MapLine{};
  line.number = ++number_;
  line.text = content_.substr(pos_, end - pos_);
  pos_ = end;
  // A CR ending the content opens no further line; "a\r\n\rb" gives "a", "" and "b".
  if (pos_ < content_.size()) {
    ++pos_; // the CR
    if (pos_ < content_.size() && content_[pos_] == '\n')
      ++pos_;
  }

  const std::string_view text = line.text;
  if (!text.empty() && text.front() == ';') {
    line.kind = MapLineKind::Comment;
  } else if (isSpacesOnly(text)) {
    line.kind = MapLineKind::Blank;
  } else if (text.front() == '[') {
    // A trailing blank, as in "[menu] ", makes the header unknown, and entries below it are
    // skipped until a known header.
    section_ = sectionOfHeader(text);
    line.kind = section_ == MapSection::Unknown ? MapLineKind::Skipped : MapLineKind::Header;
    if (section_ == MapSection::Unknown)
      line.reason = "неизвестный раздел";
  } else if (section_ == MapSection::None) {
    line.kind = MapLineKind::Skipped;
    line.reason = "строка до первого заголовка раздела";
  } else if (section_ == MapSection::Unknown) {
    line.kind = MapLineKind::Skipped;
    line.reason = "строка неизвестного раздела";
  } else {
    line.kind = MapLineKind::Entry;
  }
  line.section = section_;
  return true;
}

} // namespace tirvol
