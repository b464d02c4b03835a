#include "Session.h"

#include "menus/editing.h"
#include "sample/sample.h"
#include "text/cp1251.h"

namespace tirvol::test {

// The image and map must be on disk before startUp, which gets only the path and the folder. The
// Session lives on the heap, so the host handed to the editor keeps its address when the pointer
// is returned.
std::unique_ptr<Session> openSession(const Bytes &image, const std::string &map,
                                     const std::string &version, const std::string &folder) {
  auto s = std::make_unique<Session>();
  s->dir = tempDir(folder);
  s->imagePath = s->dir + "/fw.bin";
  writeFile(s->imagePath, image);
  if (!map.empty())
    writeFile(s->dir + "/" + version + ".mnu", map);
  s->editor = std::make_unique<Editor>(s->host, s->dir);
  s->editor->startUp(s->imagePath);
  s->editor->confirmLanguage();
  return s;
}

std::unique_ptr<Session> openSample(std::size_t size, const std::string &folder) {
  // Built once and shared by all calls; the image is made anew because its size varies.
  static const std::string map = makeSampleMap();
  return openSession(makeSampleImage(size), map, sampleVersion(), folder);
}

namespace {

// Walks depth first with its own stack. Children are pushed in reverse so the first is popped
// first: a root A with children B and C gives A, B, C.
std::vector<Node *> allNodes(const Tree &tree) {
  std::vector<Node *> out;
  std::vector<Node *> stack(tree.roots().rbegin(), tree.roots().rend());
  while (!stack.empty()) {
    Node *n = stack.back();
    stack.pop_back();
    out.push_back(n);
    stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
  }
  return out;
}

// Joins 0 to 4 pieces. Plain remainders of mt19937 output are the same on every standard library,
// which the standard distributions do not promise.
std::string randomText(std::mt19937 &rng) {
  static const std::vector<std::string> pieces = {
      w1251("Меню"), w1251("Ёлка"), w1251("ъЪ"), "Menu", "SMS", " ", "1", "2024", "-", "+"};
  std::string s;
  const int n = static_cast<int>(rng() % 5); // 0: an empty text
  for (int i = 0; i < n; ++i)
    s += pieces[rng() % pieces.size()];
  return s;
}

// An empty list gives null and draws no random number.
template <class T> T *pick(std::mt19937 &rng, const std::vector<T *> &v) {
  return v.empty() ? nullptr : v[rng() % v.size()];
}

} // namespace

void randomEdits(Editor &editor, std::uint32_t seed, int steps) {
  std::mt19937 rng(seed);
  Model &model = editor.model;
  for (int step = 0; step < steps; ++step) {
    // Collected again at each step, since the previous edit may have deleted nodes and left old
    // pointers dangling.
    const auto lnodes = allNodes(model.lmenu);
    Node *node = pick(rng, lnodes);
    if (!node)
      return;
    switch (rng() % 8) {
    case 0:
      editor.rename(node, randomText(rng));
      break;
    case 1:
      editor.setTitle(node, randomText(rng));
      break;
    case 2:
      editor.deleteItem(node);
      break;
    case 3:
      editor.moveItem(node, Direction::Up);
      break;
    case 4:
      editor.moveItem(node, Direction::Down);
      break;
    case 5:
      editor.pressKey(node, KeyCommand::Delete);
      break;
    case 6:
    // Two of the eight draws add a resource. Roots of tMenu are left out by the parent test, and
    // without resources the step does nothing.
    case 7: {
      std::vector<Node *> resources;
      for (Node *r : allNodes(model.tMenu))
        if (r->parent)
          resources.push_back(r);
      if (Node *r = pick(rng, resources))
        editor.addResource(r, node);
      break;
    }
    }
  }
  if (model.insideEnabled)
    model.insideChecked = rng() % 2 == 0;
}

std::vector<DifBlock> readDif(const std::string &path) {
  const Bytes file = readFile(path);
  PatchBlocks parsed = parseDif(file);
  EXPECT_TRUE(parsed.ok()) << path << ": " << parsed.text;
  return std::move(parsed.blocks);
}

Bytes applied(Bytes image, const std::string &difPath) {
  const BlocksApplied r = applyBlocks(image, readDif(difPath));
  EXPECT_TRUE(r.ok()) << difPath << ": " << r.text;
  return image;
}

std::vector<std::string> shape(const Tree &tree, std::string_view rootKey) {
  std::vector<std::string> out;
  // The lambda receives itself as self in order to recurse. A number tag of 5 is written #5, a
  // text tag is quoted, and other tags stay empty.
  auto visit = [&](auto &&self, const Node &n, int depth) -> void {
    std::string tag;
    if (const auto *v = tagNumber(n.tag))
      tag = "#" + std::to_string(*v);
    else if (const auto *t = tagText(n.tag))
      tag = "'" + *t + "'";
    out.push_back(std::to_string(depth) + " " + n.key + " " + n.text + " " + tag);
    for (const Node *c : n.children)
      self(self, *c, depth + 1);
  };
  for (const Node *r : tree.roots())
    if (rootKey.empty() || r->key == rootKey)
      visit(visit, *r, 0);
  return out;
}

} // namespace tirvol::test
