/*
 * Sets up a fuzz process on demand: the first request for a path creates the temporary folder, and
 * the first request for the sample writes its image and map there, then opens them through an
 * Editor to collect the texts. Both results live in function statics, so later inputs reuse them.
 */
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FuzzHost.h"
#include "app/Editor.h"
#include "sample/sample.h"

namespace tirvol::fuzz {

namespace {

std::string makeWorkDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tirvol-fuzz-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the real path.
  if (!::mkdtemp(pattern.data()))
    fail("cannot make the temporary folder");
  return pattern;
}

void removeWorkDir() {
  // With an error code, a failed removal does not throw inside the exit handler.
  std::error_code ec;
  std::filesystem::remove_all(workDir(), ec);
}

} // namespace

void fail(const char *what) {
  std::fprintf(stderr, "tirvol fuzz: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

const std::string &workDir() {
  // Never destroyed: the exit handler that removes the folder runs after static destructors.
  static const std::string *const dir = [] {
    auto *d = new std::string(makeWorkDir());
    std::atexit(removeWorkDir);
    return d;
  }();
  return *dir;
}

std::string writeWorkFile(const std::string &name, const std::uint8_t *data, std::size_t size) {
  const std::string path = workDir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Empty input skips the write but still leaves an empty file, replacing older content.
  if (size)
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffer, so the check below also catches late write errors.
  out.close();
  if (!out)
    fail("cannot write a work file");
  return path;
}

std::string writeWorkFile(const std::string &name, std::string_view data) {
  return writeWorkFile(name, reinterpret_cast<const std::uint8_t *>(data.data()), data.size());
}

const SampleFiles &sampleFiles() {
  static const SampleFiles files = [] {
    SampleFiles f;
    f.image = makeSampleImage(0);
    f.map = makeSampleMap();
    f.imagePath = writeWorkFile("sample.bin", f.image.data(), f.image.size());
    // The map must be on disk before startUp opens the image.
    f.mapPath = writeWorkFile(sampleVersion() + ".mnu", f.map);
    FuzzHost host;
    Editor editor(host, workDir());
    editor.startUp(f.imagePath);
    editor.confirmLanguage();
    f.texts = editor.fw.texts;
    if (f.texts.empty())
      fail("the sample image loaded no texts");
    return f;
  }();
  return files;
}

} // namespace tirvol::fuzz
