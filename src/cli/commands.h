/*
 * Entry points of the commands: the caller passes the parsed options and gets back an exit status
 * from Options.h, where kDone means success.
 */
#pragma once

#include "cli/Options.h"

namespace tirvol::cli {

int cmdInfo(const Options &o);
int cmdTexts(const Options &o);
int cmdTree(const Options &o);
int cmdAnalyse(const Options &o);
int cmdSave(const Options &o);
int cmdApply(const Options &o);
int cmdMapCheck(const Options &o);
int cmdDiff(const Options &o);
int cmdMapPort(const Options &o);
int cmdSample(const Options &o);
int cmdCombine(const Options &o);
int cmdExplain(const Options &o);

} // namespace tirvol::cli
