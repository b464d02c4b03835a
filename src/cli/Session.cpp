#include "cli/Session.h"

#include <iostream>

#include "cli/edits.h"
#include "core/files.h"
#include "core/limits.h"
#include "core/mapfolders.h"

namespace tirvol::cli {

Session::Session(const Options &opts) : options(opts) {
  host.inserts.assign(opts.inserts.begin(), opts.inserts.end());
  host.output = opts.output;
  host.force = opts.force;
  host.moveTextTable = opts.moveTextTable;
  host.errorsOnly = opts.quiet;
  editor = std::make_unique<Editor>(host, opts.mapDir.empty() ? programDirectory() : opts.mapDir);
  editor->mapImageFiles();
  if (opts.analyse)
    editor->expectWholeImageReads(); // the analysis searches all of it
  // --map-dir is looked in before every other map folder and takes the maps written.
  editor->model.mapFolders = mapFoldersFromEnvironment();
  editor->model.mapFolders.given = opts.mapDir;
  if (!opts.map.empty())
    editor->model.mapPath = opts.map; // no lookup runs
}

int Session::open() {
  if (const auto problem = inputProblem(options.image)) {
    std::cerr << *problem << '\n';
    return kFileError;
  }
  // A map named by --map that is there but is no file (a FIFO, a device, a folder) is refused
  // as every input is; a missing one is what the window says it is.
  if (!options.map.empty() && pathKind(options.map) != PathKind::Missing) {
    if (const Outcome file = checkRegularFile(options.map); !file) {
      std::cerr << file.text << '\n';
      return kFileError;
    }
  }
  std::string path = options.image;
  if (path == "-") {
    const auto copy = stdinImage.make(kMaxImageSize);
    if (!copy)
      return kFileError;
    path = *copy;
    host.imageName = "-";
  }
  editor->startUp(path);
  if (!host.imageName.empty()) {
    // The caption names what the user gave, not the copy.
    auto &caption = editor->form.caption;
    const std::string shown = captionForPath(path);
    if (caption.compare(0, shown.size(), shown) == 0)
      caption.replace(0, shown.size(), captionForPath(host.imageName));
  }
  if (!editor->imageOpen())
    return kFileError;
  return kDone;
}

int Session::confirm() {
  if (options.lang == "none")
    return kDone;
  if (!options.lang.empty()) {
    const auto &list = editor->form.languages;
    std::size_t pos = 0;
    // At most five digits pass, so stoul gets no more than 99999 and cannot throw: "12" gives
    // position 12 counted from 0, while "-1" and "123456" are refused below.
    bool ok = !options.lang.empty() && options.lang.size() < 6;
    for (char c : options.lang)
      ok = ok && c >= '0' && c <= '9';
    if (ok)
      pos = std::stoul(options.lang);
    if (!ok || pos >= list.size()) {
      std::cerr << "--lang: нет языка в позиции " << options.lang << " (в списке " << list.size()
                << ")\n";
      return kUsage;
    }
    editor->chooseLanguage(list[pos].key);
  }
  editor->confirmLanguage();
  return kDone;
}

int Session::analyseAndEdit() {
  if (options.analyse)
    editor->analyse();
  // A bad line ends the script with the status returned here, while a failed `save` line only
  // leaves its mark in scriptSaves for finish().
  if (!options.edits.empty())
    return runEdits(*editor, options.edits, &scriptSaves);
  return kDone;
}

} // namespace tirvol::cli
