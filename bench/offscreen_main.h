#pragma once
// The main of the benchmarks of the window's own widgets: drawn off any screen.

#include <benchmark/benchmark.h>

#include <QApplication>

namespace tirvol::bench {

inline int runOffscreen(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace tirvol::bench
