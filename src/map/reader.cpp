#include "map/reader.h"

#include "map/sections.h"

namespace tirvol {

namespace {

// True for empty text too, so next() can call front() after this test; a tab counts as content.
bool isSpacesOnly(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

} // namespace

bool MapReader::next(MapLine &line) {
  if (pos_ >= content_.size())
    return false;
  const std::size_t cr = content_.find('\r', pos_);
  const std::size_t end = cr == std::string_view::npos ? content_.size() : cr;
  line = MapLine{};
  line.number = ++number_;
  line.text = content_.substr(pos_, end - pos_);
  pos_ = end;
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
    section_ = sectionOfHeader(text);
    place_ = section_ ? Place::Known : Place::Unknown;
    line.kind = section_ ? MapLineKind::Header : MapLineKind::Skipped;
    if (!section_)
      line.reason = "неизвестный раздел";
  } else if (place_ == Place::BeforeHeaders) {
    line.kind = MapLineKind::Skipped;
    line.reason = "строка до первого заголовка раздела";
  } else if (place_ == Place::Unknown) {
    line.kind = MapLineKind::Skipped;
    line.reason = "строка неизвестного раздела";
  } else {
    line.kind = MapLineKind::Entry;
  }
  line.section = section_;
  return true;
}

} // namespace tirvol
