// Every file a command writes: long names, links where a file is expected, the backups of
// replaced files. Each case says what must not change: the files' bytes, no stray file in
// the folder, the status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "CliRun.h"

using namespace tirvol;
using namespace tirvol::test;
namespace fs = std::filesystem;

#ifndef _WIN32 // long names, links and FIFOs: the Windows side has its own limits

namespace {

const char *kMap = "X100_DEMO_0521.mnu"; // the sample's map, named after its version

// Names in the folder, sorted.
std::vector<std::string> namesIn(const std::string &dir) {
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// letters two-byte letters and then ending: a name of 2 * letters + ending.size() bytes.
std::string longName(std::size_t letters, const std::string &ending) {
  std::string name;
  for (std::size_t i = 0; i < letters; ++i)
    name += "я";
  return name + ending;
}

// p.dif and p_cancel.dif of the sample with one rename (written by e.txt).
bool savePatch(const SampleDir &s) {
  writeFile(s.path("e.txt"), std::string_view("rename m231904 Напомнить\n"));
  return runTirvol("save " + s.image() + s.mapDir() + " --edits " + s.path("e.txt") + " -o " +
                   s.path("p.dif"))
             .status == 0;
}

// A run of tirvol that once never ended: ended after a few seconds, it fails the test.
constexpr double kLimit = 10;

} // namespace

// Names up to 255 bytes are the folder's to take: every writing command writes them (their
// hidden temporaries get shorter names). A name the folder cannot take, the undo patch's
// included, is refused at once with the reason (status 3) and nothing is written.
TEST(LongNames, EveryWritingCommandWritesOrRefusesAtOnce) {
  SampleDir s;
  const std::string patch = s.path("p.dif");
  ASSERT_TRUE(savePatch(s));
  const auto base = namesIn(s.dir);
  const auto image = readFile(s.image());
  struct Case {
    const char *what;
    std::vector<std::string> args; // OUT stands for the long name's path
    std::string out;               // the long name
    int status;
    std::vector<std::string> written; // beside out, when it is written
  };
  const std::vector<std::string> save{"save",    s.image(),       "--map-dir", s.dir,
                                      "--edits", s.path("e.txt"), "-o",        "OUT"};
  const std::string patch250 = longName(123, ".dif"); // its undo patch's name: 257 bytes
  const std::string patch244 = longName(120, ".dif"); // its undo patch's name: 251 bytes
  const std::string image248 = longName(122, ".bin"); // its temporary's name: 256 bytes
  const std::string map250 = longName(123, ".mnu");
  const std::string image256 = longName(126, ".bin"); // longer than any name may be
  const Case cases[] = {
      {"save: a patch whose undo name is too long", save, patch250, 3, {}},
      {"save: a patch of 244 bytes", save, patch244, 0, {longName(120, "_cancel.dif")}},
      {"save: a whole image of 248 bytes", save, image248, 0, {}},
      {"save: a name of 256 bytes", save, image256, 3, {}},
      {"an edit script's save line",
       {"tree", s.image(), "--map-dir", s.dir, "--edits", "SCRIPT"},
       patch250,
       3,
       {}},
      {"apply", {"apply", s.image(), patch, "-o", "OUT"}, image248, 0, {}},
      {"combine", {"combine", patch, "-o", "OUT"}, patch244, 0, {longName(120, "_cancel.dif")}},
      {"analyse -o", {"analyse", s.image(), "--map-dir", s.dir, "-o", "OUT"}, map250, 0, {}},
      {"sample", {"sample", "OUT", "--force"}, image248, 0, {}}, // --force: for the map
      {"sample: too long", {"sample", "OUT", "--force"}, image256, 3, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = s.path(c.out);
    std::vector<std::string> args = c.args;
    for (auto &a : args) {
      if (a == "OUT")
        a = out;
      if (a == "SCRIPT") {
        a = s.path("save.txt");
        writeFile(a, "rename m231904 Напомнить\nsave " + out + "\n");
      }
    }
    const CliRun r = runTirvolWithin(kLimit, args);
    EXPECT_FALSE(r.killed) << "did not end";
    EXPECT_EQ(r.status, c.status) << r.err;
    auto expected = base;
    if (c.args.back() == "SCRIPT")
      expected.push_back("save.txt");
    if (c.status == 0 && c.args.back() != "SCRIPT") {
      expected.push_back(c.out);
      for (const auto &w : c.written)
        expected.push_back(w);
    } else {
      EXPECT_NE(r.err.find("слишком длинное имя"), std::string::npos) << r.err;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(s.dir), expected);
    EXPECT_EQ(readFile(s.image()), image);
    for (const auto &name : namesIn(s.dir))
      if (std::find(base.begin(), base.end(), name) == base.end())
        fs::remove(s.path(name));
  }
}

// analyse -o over an existing map keeps the old one as MAP.bak by a rename: a link lying
// there is replaced itself, never written through; the note names where the old map went.
TEST(MapBackup, ALinkWhereTheBackupGoesIsReplacedNotWrittenThrough) {
  SampleDir s;
  const std::string map = s.path("a.mnu");
  writeFile(map, std::string_view("[keys]\r\nвверх=0x20000\r\n"));
  writeFile(s.path("victim.txt"), std::string_view("victim"));
  fs::create_symlink("victim.txt", map + ".bak");
  const CliRun r = runTirvol("analyse " + s.image() + " --map /nonexistent.mnu --force -o " + map);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto victim = readFile(s.path("victim.txt"));
  EXPECT_EQ(std::string(victim.begin(), victim.end()), "victim");
  EXPECT_FALSE(fs::is_symlink(map + ".bak"));
  const auto kept = readFile(map + ".bak");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "[keys]\r\nвверх=0x20000\r\n");
  EXPECT_NE(r.err.find("Прежняя карта сохранена как " + map + ".bak"), std::string::npos) << r.err;
  EXPECT_EQ(namesIn(s.dir),
            (std::vector<std::string>{kMap, "a.mnu", "a.mnu.bak", "s.bin", "victim.txt"}));
}

// Every input is opened one way: a regular file (or "-"), else refused at once with "это не
// обычный файл" (status 3). A FIFO once hung apply, explain and combine waiting for a writer;
// a FIFO or a device was said to be "Файл не найден".
TEST(Inputs, AFifoOrADeviceIsRefusedAtOnceWhereverAFileIsRead) {
  SampleDir s;
  ASSERT_TRUE(savePatch(s));
  const std::string fifo = s.path("f.dif");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto base = namesIn(s.dir);
  for (const std::string &odd : {fifo, std::string("/dev/zero")}) {
    const std::vector<std::vector<std::string>> runs = {
        {"apply", s.image(), odd, "-o", s.path("o.bin")},
        {"apply", odd, s.path("p.dif"), "-o", s.path("o.bin")},
        {"explain", s.image(), odd},
        {"combine", odd, "-o", s.path("c.dif")},
        {"combine", s.path("p.dif"), odd, "-o", s.path("c.dif")},
        {"info", odd},
        {"save", s.image(), "--map", odd, "-o", s.path("o.dif")},
        {"tree", s.image(), "--edits", odd},
        {"map-check", odd},
        {"diff", s.image(), odd},
    };
    for (const auto &args : runs) {
      SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2 % args.size()]);
      const CliRun r = runTirvolWithin(kLimit, args);
      EXPECT_FALSE(r.killed) << "did not end";
      EXPECT_EQ(r.status, 3) << r.err;
      EXPECT_NE(r.err.find(odd + ": это не обычный файл"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("не найден"), std::string::npos) << r.err;
      EXPECT_EQ(namesIn(s.dir), base);
    }
  }
}

// An undo patch beside the patch that is there but cannot be read as one leaves the image
// unchecked: apply refuses (status 3) and writes nothing, unless --no-verify is given.
TEST(Apply, AnUndoPatchThatIsNoReadableFileRefusesTheApply) {
  SampleDir s;
  ASSERT_TRUE(savePatch(s));
  // The patch applied to a copy of the sample that is not its original.
  auto other = readFile(s.image());
  other[0x20004] ^= 0xFF;
  writeFile(s.path("other.bin"), other);
  const std::string undo = s.path("p_cancel.dif");
  const auto real = readFile(undo);
  ASSERT_EQ(
      runTirvol("apply " + s.path("other.bin") + " " + s.path("p.dif") + " -o " + s.path("o.bin"))
          .status,
      1)
      << "the real undo patch refuses the image";
  struct Case {
    const char *what;
    void (*make)(const std::string &path);
  };
  const Case cases[] = {
      {"a folder", [](const std::string &p) { fs::create_directory(p); }},
      {"a FIFO", [](const std::string &p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a link to /dev/null", [](const std::string &p) { fs::create_symlink("/dev/null", p); }},
      {"a link to nowhere", [](const std::string &p) { fs::create_symlink("gone.dif", p); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(undo);
    c.make(undo);
    const auto base = namesIn(s.dir);
    const std::vector<std::string> args{"apply", s.path("other.bin"), s.path("p.dif"), "-o",
                                        s.path("o.bin")};
    const CliRun r = runTirvolWithin(kLimit, args);
    EXPECT_FALSE(r.killed) << "did not end";
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("Патч отмены " + undo + " не прочитать"), std::string::npos) << r.err;
    EXPECT_EQ(namesIn(s.dir), base);
    auto noVerify = args;
    noVerify.push_back("--no-verify");
    const CliRun unchecked = runTirvolWithin(kLimit, noVerify);
    EXPECT_EQ(unchecked.status, 0) << unchecked.err;
    EXPECT_TRUE(fs::exists(s.path("o.bin")));
    fs::remove(s.path("o.bin"));
  }
  fs::remove(undo);
  writeFile(undo, real);
}

// sample keeps the rules of every write: an existing image or map is replaced only with
// --force (the question is printed, status 1, neither file touched); a link is written
// through and said.
TEST(Sample, ReplacesAnExistingImageOrMapOnlyWithForce) {
  for (const char *existing : {"s.bin", kMap}) {
    SCOPED_TRACE(existing);
    const std::string dir = tempDir("sample");
    const std::string image = dir + "/s.bin", map = dir + "/" + kMap;
    writeFile(dir + "/" + existing, std::string_view("edited by hand"));
    const auto before = namesIn(dir);
    const CliRun refused = runTirvol("sample " + image);
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_NE(refused.err.find("Файл существует. Переписать? Нет"), std::string::npos)
        << refused.err;
    const auto kept = readFile(dir + "/" + existing);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "edited by hand");
    EXPECT_EQ(namesIn(dir), before);
    const CliRun forced = runTirvol("sample " + image + " --force");
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(readFile(image).size(), 8u << 20);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{kMap, "s.bin"}));
  }
}

TEST(Sample, WritesThroughALinkAndSaysSo) {
  const std::string dir = tempDir("sample");
  writeFile(dir + "/edited.bin", std::string_view("edited"));
  fs::create_symlink("edited.bin", dir + "/s.bin");
  EXPECT_EQ(runTirvol("sample " + dir + "/s.bin").status, 1);
  const CliRun r = runTirvol("sample " + dir + "/s.bin --force");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir + "/s.bin"));
  EXPECT_EQ(readFile(dir + "/edited.bin").size(), 8u << 20);
  EXPECT_NE(r.err.find("Записан файл, на который указывает ссылка: " + dir + "/s.bin → " + dir +
                       "/edited.bin"),
            std::string::npos)
      << r.err;
}

#endif
