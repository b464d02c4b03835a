// Writes tirvol's manual page to standard output: the page's template (the file named by the
// one argument) with its list of commands made from the command table, so the page the
// package installs describes what tirvol takes.
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/manual.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "usage: tirvol_manual TEMPLATE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in.is_open()) {
    std::cerr << argv[1] << ": not read\n";
    return 1;
  }
  std::ostringstream page;
  page << in.rdbuf();
  const std::string out = tirvol::cli::manualPage(page.str(), tirvol::cli::commandTable());
  if (out.empty()) {
    std::cerr << argv[1] << ": no line for the commands\n";
    return 1;
  }
  std::cout << out;
  return 0;
}
