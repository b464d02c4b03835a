// The crafted cases through the editor without a window: what `tirvol analyse` and
// `tirvol tree` do once the image is open.

#include "crafted_run.h"

int main(int argc, char **argv) {
  tirvol::crafted::registerCases("BM_Crafted", nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
