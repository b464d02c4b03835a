#include "cli/print.h"

#include <sstream>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "output/texttables.h"
#include "text/cp1251.h"

namespace tirvol::cli {

using nlohmann::json;

namespace {

std::string u8(const std::string &cp) { return cp1251ToUtf8(cp); }

// A numeric tag stays a number, a text tag becomes a UTF-8 string, and a tag that is neither
// becomes null; tagString gives an empty string for that last case.
json tagJson(const Tag &tag) {
  if (const auto *n = tagNumber(tag))
    return *n;
  if (const auto *t = tagText(tag))
    return u8(*t);
  return nullptr;
}

std::string tagString(const Tag &tag) {
  if (const auto *n = tagNumber(tag))
    return std::to_string(*n);
  if (const auto *t = tagText(tag))
    return u8(*t);
  return {};
}

// What the tree printers write, handed to the stream a piece at a time: a tree of a hundred
// thousand nodes is never held as one text.
class Chunks {
public:
  explicit Chunks(std::ostream &out) : out_(out) {}
  // Writes the tail that never reached kChunk; without it the end of the output would be lost.
  // Copying is deleted because a copy would write the same tail again.
  ~Chunks() { flush(); }
  Chunks(const Chunks &) = delete;
  Chunks &operator=(const Chunks &) = delete;

  Chunks &operator<<(std::string_view text) {
    buffer_ += text;
    // Tested after appending, so a piece is never split and the buffer may pass the limit: 65530
    // bytes held plus 10 make 65540, over 65536, and all go out together.
    if (buffer_.size() >= kChunk)
      flush();
    return *this;
  }
  // The view points at the parameter, which is enough because the text is copied into the buffer
  // before the call returns.
  Chunks &operator<<(char c) { return *this << std::string_view(&c, 1); }
  void spaces(std::size_t count) {
    // Grows to the widest indent asked for so far and is reused, so deep trees do not build a new
    // string for each line.
    if (spaces_.size() < count)
      spaces_.resize(count, ' ');
    *this << std::string_view(spaces_.data(), count);
  }
  void flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

private:
  static constexpr std::size_t kChunk = std::size_t{64} * 1024;
  std::ostream &out_;
  std::string buffer_;
  std::string spaces_;
};

// Both printers walk depth first without recursion: a chain of menus may be as deep as the
// tree is large. A frame is a list of children and the next of them to print.
struct Frame {
  // Points into the tree, which must not change while it is being printed.
  const ChildList *list;
  std::size_t next;
  const Node *owner; // the node whose children these are (nullptr for the roots)
};

void treeLines(Chunks &out, const Tree &tree) {
  std::vector<Frame> stack{{&tree.roots(), 0, nullptr}};
  while (!stack.empty()) {
    Frame &f = stack.back();
    if (f.next == f.list->size()) {
      stack.pop_back();
      continue;
    }
    // next moves on before a child frame is pushed: push_back may move the stack's storage, after
    // which f must not be used.
    const Node &node = *(*f.list)[f.next++];
    // Roots are printed with one frame on the stack and get no indent, their children with two
    // frames and get 2 spaces.
    out.spaces(2 * (stack.size() - 1));
    out << u8(node.key) << '\t' << u8(node.text) << '\t' << tagString(node.tag) << '\n';
    if (!node.children.empty())
      stack.push_back({&node.children, 0, &node});
  }
}

std::string dumped(const json &value) {
  // Non-ASCII text is kept as it is rather than escaped, and bytes that are not valid UTF-8 are
  // replaced where the default handler would throw.
  return value.dump(2, ' ', false, json::error_handler_t::replace);
}

// One array of NODE objects, laid out as json::dump(2) lays out the same array at the given
// level of nesting (two spaces a level): the members of each node in key order, children
// first, and an empty array as "[]".
void nodeArray(Chunks &out, const ChildList &roots, std::size_t level) {
  // Writes what follows a node's "children" value. fields is the level of the members, and the
  // closing brace stands one level further out.
  auto closeNode = [&out](const Node &node, std::size_t fields) {
    out << ",\n";
    out.spaces(2 * fields);
    out << "\"key\": " << dumped(u8(node.key)) << ",\n";
    out.spaces(2 * fields);
    out << "\"tag\": " << dumped(tagJson(node.tag)) << ",\n";
    out.spaces(2 * fields);
    out << "\"text\": " << dumped(u8(node.text)) << '\n';
    out.spaces(2 * (fields - 1));
    out << '}';
  };
  // The loop below would put line breaks between the brackets, where dump writes a bare "[]".
  if (roots.empty()) {
    out << "[]";
    return;
  }
  out << "[\n";
  // The level of a frame's array is level + 2 × (its place on the stack).
  std::vector<Frame> stack{{&roots, 0, nullptr}};
  while (!stack.empty()) {
    Frame &f = stack.back();
    // For level 1 the roots' array is at 1, their braces at 2 (4 spaces) and their members at 3 (6
    // spaces). A child array is the value of such a member, hence two levels more for each frame.
    const std::size_t arrayLevel = level + 2 * (stack.size() - 1);
    if (f.next == f.list->size()) {
      out << '\n';
      out.spaces(2 * arrayLevel);
      out << ']';
      // Taken out before pop_back, which destroys the frame f refers to.
      const Node *owner = f.owner;
      stack.pop_back();
      // The finished array's level is also the level of its owner's members, the same number the
      // childless branch below passes as arrayLevel + 2. The roots' array has no owner to close.
      if (owner)
        closeNode(*owner, arrayLevel);
      continue;
    }
    // The comma goes before each element but the first, since the previous object ended without a
    // line break.
    if (f.next > 0)
      out << ",\n";
    const Node &node = *(*f.list)[f.next++];
    out.spaces(2 * (arrayLevel + 1));
    out << "{\n";
    out.spaces(2 * (arrayLevel + 2));
    out << "\"children\": ";
    if (node.children.empty()) {
      out << "[]";
      closeNode(node, arrayLevel + 2);
    } else {
      out << "[\n";
      // The node stays open: its key, tag and text are written only when this new frame runs out
      // and closeNode is called for the owner.
      stack.push_back({&node.children, 0, &node});
    }
  }
}

// Serves both tree printers, so a variable added here appears in the JSON and in the [vars] lines
// alike.
json varsJson(const Editor &e) {
  const auto &m = e.model.marks;
  return {{"initMark", m.initMark},
          {"titleMark", m.titleMark},
          {"menuMark", m.menuMark},
          {"firstMark", m.firstMark},
          {"nextMark", m.nextMark},
          {"endsMark", m.endsMark},
          {"retmenuMark", m.retmenuMark},
          {"codeMark", m.codeMark},
          {"codetitleMark", m.codetitleMark},
          {"codemenuMark", json::array({m.codemenuMark[0], m.codemenuMark[1]})},
          {"freeTextStart", e.model.freeTextStart},
          {"freeTextEnd", e.model.freeTextEnd},
          {"insideStart", e.model.insideStart},
          {"insideEnd", e.model.insideEnd},
          {"insideEnabled", e.model.insideEnabled},
          {"mapPath", e.model.mapPath},
          {"binVersion", u8(e.fw.binVersion)},
          {"textCount", e.fw.textCount}};
}

} // namespace

json infoJson(const Editor &e, const CliHost &host) {
  json languages = json::array();
  for (std::size_t i = 0; i < e.form.languages.size(); ++i) {
    const auto &entry = e.form.languages[i];
    languages.push_back({{"key", entry.key},
                         {"number", i < e.fw.langList.size() ? e.fw.langList[i] : 0},
                         {"name", u8(entry.text)},
                         {"tag", entry.tag}});
  }
  json inserted = json::array();
  for (std::size_t i = 1; i < e.fw.addBinPos.size(); ++i)
    inserted.push_back({{"offset", e.fw.addBinPos[i]}, {"path", e.fw.addBinPath[i]}});
  json selected = nullptr;
  if (e.form.selectedLanguage >= 0)
    selected = e.form.languages[static_cast<std::size_t>(e.form.selectedLanguage)].key;
  json doc = {{"path", host.imageName.empty() ? e.fw.binPath : host.imageName},
              {"length", e.fw.bin.size()},
              {"version", u8(e.fw.binVersion)},
              {"caption", e.form.caption},
              {"messages", host.messages},
              {"languages", languages},
              {"selected", selected},
              {"langIndex", e.fw.langIndex},
              {"textCount", e.fw.textCount},
              {"textTablePos", e.fw.textTablePos},
              {"addedBlocks", e.form.hasAddedBlocks},
              {"inserted", inserted}};
  // Only an image whose text table a save moved has the field.
  if (const auto moved = movedTableNotes(e.fw); !moved.empty())
    doc["movedTables"] = moved;
  return doc;
}

std::string shownPath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c < 0x20 || c == 0x7F)
      out += std::string("\\x") + "0123456789ABCDEF"[c >> 4] + "0123456789ABCDEF"[c & 15];
    else
      out += ch;
  }
  return out;
}

std::string infoText(const Editor &e, const CliHost &host) {
  std::ostringstream out;
  out << "Образ:\t" << shownPath(host.imageName.empty() ? e.fw.binPath : host.imageName) << '\n';
  out << "Длина:\t" << e.fw.bin.size() << '\n';
  out << "Версия:\t" << u8(e.fw.binVersion) << '\n';
  out << "Заголовок:\t" << e.form.caption << '\n';
  for (const auto &m : host.messages)
    out << "Сообщение:\t" << m << '\n';
  out << "Языки:\n";
  for (std::size_t i = 0; i < e.form.languages.size(); ++i) {
    const auto &entry = e.form.languages[i];
    out << (static_cast<int>(i) == e.form.selectedLanguage ? "* " : "  ") << entry.key << '\t'
        << (i < e.fw.langList.size() ? e.fw.langList[i] : 0) << '\t' << u8(entry.text) << "\t0x"
        << hexUpper(static_cast<std::uint32_t>(entry.tag)) << '\n';
  }
  out << "Язык по умолчанию:\t" << e.fw.langIndex << '\n';
  out << "Текстов:\t" << e.fw.textCount << '\n';
  out << "Заголовок строк:\t" << e.fw.textTablePos << '\n';
  out << "Добавленные блоки:\t" << (e.form.hasAddedBlocks ? "есть" : "нет") << '\n';
  for (const std::string &note : movedTableNotes(e.fw))
    out << "Перенос:\t" << note << '\n';
  for (std::size_t i = 1; i < e.fw.addBinPos.size(); ++i)
    out << "Вставлен:\t0x" << hexUpper(static_cast<std::uint32_t>(e.fw.addBinPos[i])) << '\t'
        << shownPath(e.fw.addBinPath[i]) << '\n';
  return out.str();
}

json textsJson(const Editor &e) {
  json texts = json::array();
  const auto &t = e.fw.texts;
  // The last entry is left out: of three, 0 and 1 are listed. Writing i + 1 < size() also holds
  // for an empty list, where size() - 1 would wrap round to a huge number.
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    texts.push_back(u8(t[i]));
  return {{"langIndex", e.fw.langIndex}, {"texts", texts}};
}

json foundTextsJson(const Editor &e, const std::string &word,
                    const std::vector<std::int32_t> &found) {
  json texts = json::array();
  for (const std::int32_t n : found)
    texts.push_back({{"number", n}, {"text", u8(e.textWords(n))}});
  return {{"langIndex", e.fw.langIndex}, {"find", word}, {"found", texts}};
}

std::string textsText(const Editor &e, const std::vector<std::int32_t> *only) {
  std::ostringstream out;
  const auto &t = e.fw.texts;
  if (only) {
    for (const std::int32_t n : *only)
      out << n << '\t' << u8(e.textWords(n)) << '\n';
    return out.str();
  }
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    out << i << '\t' << u8(t[i]) << '\n';
  return out.str();
}

void printTreeJson(std::ostream &stream, const Editor &e, const CliHost &host) {
  // The document json::dump(2) would give, the two trees streamed in their place.
  const json top = {{"messages", host.messages},
                    {"label", e.form.label},
                    {"lmenu", nullptr},
                    {"tMenu", nullptr},
                    {"vars", varsJson(e)}};
  Chunks out(stream);
  out << '{';
  bool first = true;
  for (const auto &[name, value] : top.items()) {
    out << (first ? "\n  " : ",\n  ") << dumped(name) << ": ";
    first = false;
    if (name == "lmenu" || name == "tMenu") {
      // Level 1, as both arrays are values of members of the outermost object.
      nodeArray(out, (name == "lmenu" ? e.model.lmenu : e.model.tMenu).roots(), 1);
      continue;
    }
    // One level in: every line after the first indented by two more spaces (a dumped text
    // holds no line break of its own, JSON escapes them).
    const std::string text = dumped(value);
    for (std::size_t from = 0;;) {
      const auto nl = text.find('\n', from);
      // Each piece includes its line break, so the two spaces written next begin the following
      // line: a member of vars, dumped with 2 spaces, ends up with 4. The last piece has no break
      // and ends the loop.
      out << std::string_view(text).substr(from, nl == std::string::npos ? nl : nl + 1 - from);
      if (nl == std::string::npos)
        break;
      out.spaces(2);
      from = nl + 1;
    }
  }
  out << "\n}\n";
}

void printTreeText(std::ostream &stream, const Editor &e) {
  // One buffer for all three sections keeps them in order; its remainder reaches the stream when
  // the function returns.
  Chunks out(stream);
  out << "[lmenu]\n";
  treeLines(out, e.model.lmenu);
  out << "[tMenu]\n";
  treeLines(out, e.model.tMenu);
  out << "[vars]\n";
  // Held in a named variable because items() only refers to the object, which must live as long as
  // the loop.
  const json vars = varsJson(e);
  for (const auto &[name, value] : vars.items())
    out << name << '=' << (value.is_string() ? value.get<std::string>() : value.dump()) << '\n';
}

} // namespace tirvol::cli
