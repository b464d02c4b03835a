// The crafted cases with the window's item models attached to both trees, as in the window:
// every change the trees report reaches a model (Qt's model tester is not attached).

#include <QCoreApplication>

#include "TreeModel.h"
#include "crafted_run.h"

namespace {
struct Models {
  explicit Models(tirvol::Editor &e) : keys(e.model.lmenu), resources(e.model.tMenu) {}
  tirvol::TreeModel keys, resources;
};
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  tirvol::crafted::registerCases("BM_WindowModel", [](tirvol::Editor &e) {
    return std::static_pointer_cast<void>(std::make_shared<Models>(e));
  });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
