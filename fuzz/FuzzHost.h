#pragma once
// The Host of the fuzz targets: every dialog is cancelled, every question answered No, every
// message counted and dropped. A run never blocks on the user and never writes a file that a
// dialog would have named.

#include <string>

#include "core/Host.h"

namespace tirvol::fuzz {

class FuzzHost : public Host {
public:
  int messages = 0;
  int dialogs = 0;

  std::string fileDialog(FilePurpose, const std::string &) override {
    ++dialogs;
    return {};
  }
  void message(const std::string &, const std::string &, Icon) override { ++messages; }
  bool ask(const std::string &, const std::string &) override { return false; }
};

} // namespace tirvol::fuzz
