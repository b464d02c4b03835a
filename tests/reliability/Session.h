#pragma once
// An editor session over an image written to a private folder, with the sample's map beside
// it named after the version (as a user keeps it), the default language confirmed; seeded
// random edits through the window's own commands; patches read back from disk and applied.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ImageBuilder.h"
#include "ScriptedHost.h"
#include "app/Editor.h"
#include "core/Firmware.h"
#include "output/patch.h"
#include "output/patch_apply.h"

namespace tirvol::test {

struct Session {
  std::string dir;
  std::string imagePath;
  ScriptedHost host;
  std::unique_ptr<Editor> editor;

  Firmware &fw() { return editor->fw; }
  Model &model() { return editor->model; }

  // "Сохранить" with the save dialog answered by dir/name; an existing file is replaced.
  SaveOutcome save(const std::string &name) {
    host.dialogAnswers.push_back(dir + "/" + name);
    host.askAnswers.push_back(true);
    editor->save();
    return editor->lastSave();
  }
};

// Opens image (written as dir/fw.bin) with map (written as dir/<version>.mnu when not empty)
// and confirms the default language.
[[nodiscard]] std::unique_ptr<Session> openSession(const Bytes &image, const std::string &map,
                                                   const std::string &version,
                                                   const std::string &folder);
// The sample image of the given size with its own map.
[[nodiscard]] std::unique_ptr<Session> openSample(std::size_t size, const std::string &folder);

// A random sequence of edits as a user makes them in the window: renames and titles in
// Windows-1251 (Cyrillic, Latin, digits, spaces, empty), deletions, moves with the keypad's
// plus and minus, resources added from tMenu, the "inside" box ticked when the map allows.
// The same seed on the same trees makes the same edits.
void randomEdits(Editor &editor, std::uint32_t seed, int steps);

// The patch file at path, parsed; fails the test when it does not parse.
[[nodiscard]] std::vector<DifBlock> readDif(const std::string &path);
// image with the blocks of the patch file applied.
[[nodiscard]] Bytes applied(Bytes image, const std::string &difPath);

// The shape of a tree: one line per node, depth first, "depth key text tag".
[[nodiscard]] std::vector<std::string> shape(const Tree &tree, std::string_view rootKey = {});

} // namespace tirvol::test
