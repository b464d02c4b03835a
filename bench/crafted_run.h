#pragma once
// The crafted cases (crafted.h) through the editor, as the window and `tirvol` run them: the
// image opened and its language confirmed, then «Анализ» pressed (menus and their moves), or
// the confirmation itself timed (the full load of the map with the key-menu refill). A hook
// may attach observers (the window's models) to the trees before the timed part.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/Editor.h"
#include "crafted.h"

namespace tirvol::crafted {

class QuietHost : public Host {
public:
  std::string fileDialog(FilePurpose, const std::string &) override { return {}; }
  void message(const std::string &, const std::string &, Icon) override {}
  bool ask(const std::string &, const std::string &) override { return true; }
};

inline const Files &filesFor(const std::string &name, int n) {
  static std::map<std::string, Files> made;
  const std::string id = name + "-" + std::to_string(n);
  if (auto it = made.find(id); it != made.end())
    return it->second;
  Files files;
  const auto dir = std::filesystem::temp_directory_path() / ("tirvol-crafted-" + id);
  if (!writeCase(dir.string(), name, n, files))
    std::abort();
  return made[id] = files;
}

// Called with the editor before the timed step; what it returns lives until the step ends.
using Attach = std::function<std::shared_ptr<void>(Editor &)>;

inline bool isMapCase(const std::string &name) {
  return name == "keys" || name == "longmap" || name == "deepmap";
}

inline void runCase(benchmark::State &state, const std::string &name, const Attach &attach) {
  const int n = static_cast<int>(state.range(0));
  const Files &files = filesFor(name, n);
  const bool map = isMapCase(name);
  std::size_t nodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<QuietHost>();
    auto editor = std::make_unique<Editor>(*host, files.dir);
    editor->startUp(files.image);
    std::shared_ptr<void> attached = attach ? attach(*editor) : nullptr;
    if (!map)
      editor->confirmLanguage();
    state.ResumeTiming();
    if (map)
      editor->confirmLanguage();
    else
      editor->analyse();
    state.PauseTiming();
    nodes = editor->model.tMenu.size() + editor->model.lmenu.size();
    attached.reset();
    editor.reset();
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["n"] = n;
}

inline void registerCases(const std::string &prefix, const Attach &attach) {
  for (const char *name : kCases)
    benchmark::RegisterBenchmark((prefix + "/" + name).c_str(),
                                 [name, attach](benchmark::State &s) { runCase(s, name, attach); })
        ->Arg(1'000)
        ->Arg(10'000)
        ->Arg(100'000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

} // namespace tirvol::crafted
