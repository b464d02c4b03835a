// Writes tirvol's bash completion, made from its command table, to standard output: the
// package installs what it writes, so the completion offers what tirvol takes.
#include <iostream>

#include "cli/completion.h"

int main() {
  std::cout << tirvol::cli::bashCompletion(tirvol::cli::commandTable());
  return 0;
}
