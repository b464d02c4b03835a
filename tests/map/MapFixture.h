#pragma once
// A firmware, a model and a scripted host around one temporary folder, with a map file
// written there for each load.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ImageBuilder.h"
#include "ScriptedHost.h"
#include "core/Firmware.h"
#include "map/loader.h"
#include "menus/Model.h"
#include "text/cp1251.h"

namespace tirvol::test {

class MapFixture : public testing::Test {
protected:
  void SetUp() override {
    dir = tempDir("map");
    model.programDir = dir;
  }

  // The load's choices answered by the scripted host's file dialogs, as the editor asks them.
  MapChoices answers() {
    return {[this](const std::string &lookedFor) {
              return host.fileDialog(FilePurpose::FindMap, lookedFor);
            },
            [this] { return host.fileDialog(FilePurpose::InsertFile, ""); }};
  }

  // Writes the map (Windows-1251 bytes) and runs the full load on it.
  MapLoadReport load(std::string_view content) {
    const std::string path = dir + "/test.mnu";
    writeFile(path, content);
    model.mapPath = path;
    return loadMapBin(fw, model, MapPass::FullLoad, answers());
  }

  // The keys of a node's children, in order.
  static std::vector<std::string> childKeys(const Node *node) {
    std::vector<std::string> keys;
    if (node)
      for (const Node *c : node->children)
        keys.push_back(c->key);
    return keys;
  }

  std::string dir;
  Firmware fw;
  Model model;
  ScriptedHost host;
};

// A map written as UTF-8 lines, in Windows-1251 and with every line ended by CR LF.
inline std::string crlf(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (const auto line : lines) {
    out += w1251(line);
    out += "\r\n";
  }
  return out;
}

} // namespace tirvol::test
