// `tree`'s printers: the JSON document laid out exactly as json::dump(2) lays it out, and both
// forms of a chain of menus far deeper than a recursive walk could go on a small stack.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ImageBuilder.h"
#include "cli/print.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::cli;
using nlohmann::json;

namespace {

// The document as nlohmann builds and dumps it, for trees shallow enough to recurse over.
json nodeJson(const Node &node) {
  json children = json::array();
  for (const Node *c : node.children)
    children.push_back(nodeJson(*c));
  json tag = nullptr;
  if (const auto *n = tagNumber(node.tag))
    tag = *n;
  else if (const auto *t = tagText(node.tag))
    tag = cp1251ToUtf8(*t);
  // nlohmann's default object sorts its keys, so they dump as children, key, tag, text whatever
  // the order here; the printer has to match that.
  return {{"key", cp1251ToUtf8(node.key)},
          {"text", cp1251ToUtf8(node.text)},
          {"tag", tag},
          {"children", children}};
}

json treeArray(const Tree &tree) {
  json out = json::array();
  for (const Node *r : tree.roots())
    out.push_back(nodeJson(*r));
  return out;
}

// Runs f on a thread with a 128 KiB stack.
void onSmallStack(std::function<void()> f) {
  constexpr std::size_t kStack = 128 * 1024;
#ifdef _WIN32
  // With the reservation flag, kStack is the size reserved. Without it, kStack would be only the
  // initial commit and the reserve would stay at the executable's default, hiding deep recursion.
  HANDLE thread = CreateThread(
      nullptr, kStack,
      [](LPVOID p) -> DWORD {
        (*static_cast<std::function<void()> *>(p))();
        return 0;
      },
      &f, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
#else
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStack);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void *p) -> void * {
                  (*static_cast<std::function<void()> *>(p))();
                  return nullptr;
                },
                &f),
            0);
  // The thread holds only the address of f, which lives in this function, so the join must come
  // before the return.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
#endif
}

// host is declared first because members are built in declaration order and editor's initialiser
// takes host.
struct Fixture {
  CliHost host;
  Editor editor{host, test::tempDir("tree-print")};
};

} // namespace

TEST(TreePrint, JsonIsWhatDumpGives) {
  Fixture f;
  Tree &keys = f.editor.model.lmenu;
  Tree &resources = f.editor.model.tMenu;
  Node *k = keys.addRoot("kup", w1251("Вверх > Меню"), 4096);
  keys.addChild(*k, "m8192", "Item \"one\"\t\\", 8192);
  keys.addChild(*k, "p100", std::string("bad \xFF\x01 bytes"), std::string("1,2,3"));
  keys.addRoot("kempty", "", {});
  Node *m = resources.addRoot("m", w1251("Меню и их пункты"));
  resources.addRoot("p", w1251("Прочие комманды"));
  Node *deeper = resources.addChild(*m, "m1", "one");
  deeper = resources.addChild(*deeper, "m2", "two", 2);
  resources.addChild(*deeper, "m3", "three");
  resources.addChild(*m, "m4", "four");
  f.host.messages = {"first", "второе"};

  // The second round runs on emptied trees and messages, where dump writes an empty array as [] on
  // one line instead of opening it over several.
  for (const bool withTrees : {true, false}) {
    SCOPED_TRACE(withTrees);
    if (!withTrees) {
      keys.clear();
      resources.clear();
      f.host.messages.clear();
    }
    std::ostringstream out;
    printTreeJson(out, f.editor, f.host);
    std::ostringstream text;
    printTreeText(text, f.editor);
    // vars is taken from the printed document itself, so its layout is checked here but its values
    // are not.
    const json expected = {{"messages", f.host.messages},
                           {"label", f.editor.form.label},
                           {"lmenu", treeArray(keys)},
                           {"tMenu", treeArray(resources)},
                           {"vars", json::parse(out.str())["vars"]}};
    EXPECT_EQ(out.str(), expected.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
    EXPECT_EQ(text.str().substr(0, 8), "[lmenu]\n");
  }
}

TEST(TreePrint, ChainDeeperThanTheStackPrintsInFull) {
  // 128 KiB over 2000 levels is about 65 bytes each, so a printer that made a call per level would
  // run out of stack.
  constexpr int kDepth = 2000;
  Fixture f;
  Tree &resources = f.editor.model.tMenu;
  Node *n = resources.addRoot("m", "menus");
  for (int i = 1; i <= kDepth; ++i)
    n = resources.addChild(*n, "m" + std::to_string(i), "t", i);

  std::string text, document;
  onSmallStack([&] {
    std::ostringstream out;
    printTreeText(out, f.editor);
    text = out.str();
    std::ostringstream json;
    printTreeJson(json, f.editor, f.host);
    document = json.str();
  });
  // Two spaces a level: m is at level 0 and m2000 at level 2000, so 4000 spaces. The newline
  // searched for in front makes the indent exact, not just at least that long.
  const std::string deepest = std::string(2 * kDepth, ' ') + "m2000\tt\t2000\n";
  EXPECT_NE(text.find("\n" + deepest + "[vars]\n"), std::string::npos);
  // Each node of the chain opens its children's array; the deepest has an empty one, and
  // every array and object is closed again before the variables.
  std::size_t opened = 0;
  for (std::size_t at = 0; (at = document.find("\"children\": [\n", at)) != std::string::npos; ++at)
    ++opened;
  // m and m1 to m1999 each have a child, 2000 nodes in all; m2000's empty array is written as []
  // and does not match.
  EXPECT_EQ(opened, static_cast<std::size_t>(kDepth));
  // The root's keys sit at indent level 3, inside the document, the tMenu array and the node
  // object. Each step down adds an array and an object: 2 * 2000 + 3 = 4003 levels, 8006 spaces.
  EXPECT_NE(document.find(std::string(2 * (2 * kDepth + 3), ' ') + "\"children\": [],\n" +
                          std::string(2 * (2 * kDepth + 3), ' ') + "\"key\": \"m2000\""),
            std::string::npos);
  EXPECT_EQ(document.substr(document.size() - 3), "\n}\n");
}
