// Hostile inputs, each with the outcome a user is promised: tiny and truncated images,
// pointers at and past the end, menus that point at themselves, broken maps, patch lists
// and *.dif files, and writes that fail.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

#include "Session.h"
#include "analysis/AnalysisFixture.h"
#include "analysis/analysis.h"
#include "core/bytes.h"
#include "core/files.h"
#include "map/loader.h"
#include "sample/layout.h"
#include "sample/sample.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

bool anyMessageHas(const ScriptedHost &host, const std::string &part) {
  for (const auto &m : host.messages)
    if (m.text.find(part) != std::string::npos)
      return true;
  return false;
}

std::string replaced(std::string text, const std::string &from, const std::string &to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

} // namespace

// Files too small to hold anything: opened, reported as unknown, and every button still
// works without touching memory past the end.
TEST(HostileImage, TinyImagesOpenAnalyseAndSave) {
  const std::string marker("GpS/W Version \0\0\0\0X100", 22);
  const struct {
    const char *name;
    Bytes bytes;
  } rows[] = {
      {"0 bytes", {}},
      {"1 byte", {0xC8}},
      {"5 bytes", {0, 0, 0, 0, 0}},
      {"17 bytes of 0xFF", Bytes(17, 0xFF)},
      {"17 bytes: a version marker cut short", Bytes(marker.begin(), marker.begin() + 17)},
      {"22 bytes: a version with no zero after it", Bytes(marker.begin(), marker.end())},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    auto s = openSession(row.bytes, "", "", "tiny");
    EXPECT_TRUE(s->editor->imageOpen());
    EXPECT_TRUE(s->fw().binVersion.empty());
    EXPECT_TRUE(anyMessageHas(s->host, "Тип прошивки не удалось определить"));
    EXPECT_TRUE(anyMessageHas(s->host, "Строковые реcурсы не найдены"));
    EXPECT_TRUE(s->editor->form.languages.empty());
    EXPECT_FALSE(s->editor->languageConfirmed());
    s->editor->analyse(); // the analysis finds nothing and ends
    EXPECT_FALSE(s->editor->analysing());
    const SaveOutcome out = s->save("tiny.dif");
    EXPECT_NE(out.status, Status::Failed) << out.text;
    EXPECT_EQ(s->fw().bin.size(), row.bytes.size());
  }
}

// A key slot holding a pointer at the last bytes of the image, at its end or past it: the
// key gets a command item named by the address (or none when the value is no address), and a
// save writes a patch that is exactly the edited image.
TEST(HostileImage, KeySlotsPointingAtTheEndAndBeyond) {
  const Bytes sample = makeSampleImage(0);
  const auto size = static_cast<std::int32_t>(sample.size());
  const std::int32_t rows[] = {
      size - 16, size - 4,   size - 1, size,
      size + 16, 0x7FFFFFFF, -1,       static_cast<std::int32_t>(sample::kSlotUp)};
  for (const std::int32_t target : rows) {
    SCOPED_TRACE("slot value " + std::to_string(target));
    Bytes image = sample;
    ASSERT_TRUE(putBytes(image, sample::kSlotUp, longToBytes(target)));
    auto s = openSession(image, makeSampleMap(), sampleVersion(), "slots");
    const Node *key = s->model().lmenu.find(w1251("kвверх"));
    ASSERT_NE(key, nullptr);
    EXPECT_LE(key->children.size(), 1u);
    randomEdits(*s->editor, static_cast<std::uint32_t>(target), 6);
    const SaveOutcome out = s->save("slots.dif");
    ASSERT_NE(out.status, Status::Failed) << out.text;
    if (out.status != Status::Unchanged) {
      ASSERT_EQ(s->save("slots.bin").written.size(), 1u);
      EXPECT_TRUE(applied(image, s->dir + "/slots.dif") == readFile(s->dir + "/slots.bin"));
    }
  }
}

// Menus whose items lead back to themselves or round a ring: the refill and the analysis end,
// and every menu appears once.
TEST(HostileImage, CyclicAndSelfPointingMenusTerminate) {
  const struct {
    const char *name;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> menus; // at, item targets
  } rows[] = {
      {"an item pointing at its own menu", {{0x100, {0x100}}}},
      {"two menus pointing at each other", {{0x100, {0x200}}, {0x200, {0x100}}}},
      {"a ring of four through the middle of records",
       {{0x100, {0x208}}, {0x200, {0x300, 0x100}}, {0x300, {0x400}}, {0x400, {0x100}}}},
      {"an item pointing into its own record", {{0x100, {0x130}}}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    Firmware fw;
    fw.bin.assign(0x1000, 0xFF);
    loadTexts(fw, 4);
    for (const auto &[at, targets] : row.menus) {
      Records r(fw.bin, at);
      r.open().title(1);
      for (const std::uint32_t t : targets)
        r.item(t, 0x51, 2);
      r.close();
    }
    // Key slots at 0..: one per menu, and one that points at the slot table itself.
    Model model;
    makeRoots(model);
    for (std::size_t i = 0; i < row.menus.size(); ++i) {
      ASSERT_TRUE(putBytes(fw.bin, static_cast<std::int64_t>(i * 4),
                           longToBytes(static_cast<std::int32_t>(row.menus[i].first))));
      model.lmenu.addRoot("k" + std::to_string(i), std::to_string(i),
                          static_cast<std::int32_t>(i * 4));
    }
    model.lmenu.addRoot("kself", "self", 0x40);
    ASSERT_TRUE(putBytes(fw.bin, 0x40, longToBytes(0x40)));
    refillKeyMenus(fw, model);
    refillKeyMenus(fw, model);
    EXPECT_LE(model.lmenu.size(), 64u);

    findMenus(fw, model, [](float) {});
    EXPECT_LE(model.tMenu.size(), 3u + row.menus.size() * 3);
    for (const auto &[at, targets] : row.menus) {
      (void)targets;
      Node *f = model.tMenu.find("f");
      ASSERT_NE(f, nullptr);
      scan(fw, model, *f, at + 32);
    }
    EXPECT_LE(model.tMenu.size(), 3u + row.menus.size() * 3);
  }
}

// Maps a user could be handed: one enormous line, NUL bytes, bytes that are no text, an
// insertion far beyond the largest image. The load goes on past each and says what it left
// out; the image never grows past the limit.
TEST(HostileMap, BrokenMapsLoadWhatIsValid) {
  const std::string good = makeSampleMap();
  const std::string huge(10u << 20, 'A');
  const struct {
    const char *name;
    std::string map;
    bool skips; // lines of the full load are skipped (insertions are the opening's business)
  } rows[] = {
      {"a 10 MiB line", good + "[menu]\r\n" + huge + "=0x400E0\r\n", true},
      {"a 10 MiB line without an end", good + "[menu]\r\nX=0x" + huge, true},
      {"NUL bytes inside entries",
       good + std::string("[menu]\r\nNu\0ll=0x400E0\r\n\0\0\0\r\n[keys]\r\nx\0=0x20000\r\n", 40),
       true},
      {"bytes that are no Windows-1251 text",
       good + "[menu]\r\n\x98\x98\xFF\xFE=0x400E0\r\n\xC0\x98=0x\x98\r\n", true},
      {"insertion beyond 256 MiB", "[addbin]\r\nfar.bin=10000001\r\nfar2.bin=FFFFFFFF\r\n" + good,
       false},
      {"insertion that does not fit below 256 MiB", "[addbin]\r\nx=FFFFFFF\r\n" + good, false},
  };
  const std::string dir = tempDir("maps");
  const std::string insert = dir + "/insert.bin";
  writeFile(insert, Bytes(4096, 0x5A));
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    if (row.skips) {
      EXPECT_FALSE(checkMap(row.map, 1024).empty());
    }
    auto s = std::make_unique<Session>();
    s->dir = tempDir("hostile-map");
    s->imagePath = s->dir + "/fw.bin";
    writeFile(s->imagePath, makeSampleImage(0));
    writeFile(s->dir + "/" + sampleVersion() + ".mnu", row.map);
    for (int i = 0; i < 3; ++i)
      s->host.dialogAnswers.push_back(insert);
    s->editor = std::make_unique<Editor>(s->host, s->dir);
    s->editor->startUp(s->imagePath);
    s->editor->confirmLanguage();
    EXPECT_LE(s->fw().bin.size(), static_cast<std::size_t>(kMaxImageSize));
    EXPECT_EQ(s->fw().addBinPos.size(), 1u) << "nothing is inserted at those offsets";
    if (row.map.rfind("[addbin]", 0) == 0) {
      EXPECT_TRUE(anyMessageHas(s->host, "не вставлен"));
    }
    EXPECT_NE(s->model().lmenu.find(w1251("kвверх")), nullptr) << "the valid lines load";
    EXPECT_EQ(s->editor->mapSkipped().empty(), !row.skips);
  }
}

// Patch lists of [add] resources with odd fields, digits that are not hex, addresses outside
// the image: the valid pairs are written, each bad one is left out with a message, and
// nothing outside the named bytes changes.
TEST(HostileMap, PatchListsWithBadFields) {
  const std::string good = makeSampleMap();
  const std::uint32_t at = 0x38B85;
  const struct {
    const char *list;
    std::vector<std::uint8_t> written; // bytes expected at 0x38B85 after the save
    const char *message;               // part of the message, "" for none
  } rows[] = {
      {"38B85,01", {0x01}, ""},
      {"38B85,ABC", {0xAB, 0xC0}, ""},
      {"38B85,ZZ", {}, "не шестнадцатеричные цифры"},
      {"38B85,01,38B86", {0x01}, "без байтов"},
      {"38B85", {}, "без байтов"},
      {",01", {}, "не шестнадцатеричные цифры"},
      {"FFFFFFF0,01", {}, "вне образа"},
      {"123456789,01", {}, "вне образа"},
      {"0038B85,0102", {0x01, 0x02}, ""},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.list);
    const std::string map =
        replaced(good, "=0x38B80,38B85,01\r\n", std::string("=0x38B80,") + row.list + "\r\n");
    const Bytes original = makeSampleImage(0);
    auto s = openSession(original, map, sampleVersion(), "plist");
    Node *key = s->model().lmenu.find(w1251("kвверх"));
    ASSERT_NE(key, nullptr);
    // The key opens the resource straight away: it becomes the key's only item.
    ASSERT_TRUE(s->editor->addResource(s->model().tMenu.find("p" + std::to_string(0x38B80)), key));
    const std::vector<Node *> before(key->children.begin(), key->children.end() - 1);
    for (Node *item : before)
      s->editor->deleteItem(item);
    ASSERT_EQ(key->children.size(), 1u);
    const SaveOutcome out = s->save("plist.bin");
    ASSERT_NE(out.status, Status::Failed) << out.text;
    const Bytes bin = readFile(s->dir + "/plist.bin");
    for (std::size_t i = 0; i < row.written.size(); ++i)
      EXPECT_EQ(bin[at + i], row.written[i]) << i;
    if (row.written.empty()) {
      EXPECT_EQ(bin[at], original[at]);
    }
    // Nothing else near the resource changed.
    for (std::size_t i = 0x38B00; i < 0x38C00; ++i)
      if (i < at || i >= at + row.written.size()) {
        EXPECT_EQ(bin[i], original[i]) << "offset " << i;
      }
    if (*row.message) {
      EXPECT_TRUE(anyMessageHas(s->host, row.message));
    }
  }
}

namespace {

Bytes difHeader(std::uint32_t count) {
  Bytes b(buildDif({}));
  for (int i = 0; i < 4; ++i)
    b[28 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count >> (8 * i));
  return b;
}

void appendBlock(Bytes &b, std::uint32_t length, std::uint32_t offset, std::size_t dataBytes) {
  const std::string magic = "FBLKNORD";
  b.insert(b.end(), magic.begin(), magic.end());
  for (const std::uint32_t v : {length, offset})
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  b.insert(b.end(), dataBytes, 0xAA);
}

} // namespace

// *.dif files that lie about themselves are refused whole with the reason, before a byte of
// the image changes; a valid one far beyond the image is refused by the size limit.
TEST(HostileDif, LyingPatchesAreRefusedWhole) {
  const struct {
    const char *name;
    Bytes file;
    const char *error; // part of the parse error; "" when the file parses
  } rows[] = {
      {"empty file", {}, "нет заголовка"},
      {"header cut short",
       [] {
         Bytes b = buildDif({});
         b.resize(20);
         return b;
       }(),
       "нет заголовка"},
      {"count says 3, one block there",
       [] {
         Bytes b = difHeader(3);
         appendBlock(b, 8, 0, 4);
         return b;
       }(),
       "файл кончается раньше"},
      {"count says 0xFFFFFFFF", difHeader(0xFFFFFFFFu), "файл кончается раньше"},
      {"count says 1, two blocks there",
       [] {
         Bytes b = difHeader(1);
         appendBlock(b, 8, 0, 4);
         appendBlock(b, 8, 16, 4);
         return b;
       }(),
       "лишние байты"},
      {"length beyond the file",
       [] {
         Bytes b = difHeader(1);
         appendBlock(b, 1000, 0, 4);
         return b;
       }(),
       "выходит за конец файла"},
      {"length 0xFFFFFFFF",
       [] {
         Bytes b = difHeader(1);
         appendBlock(b, 0xFFFFFFFFu, 0, 4);
         return b;
       }(),
       "выходит за конец файла"},
      {"length below 4",
       [] {
         Bytes b = difHeader(1);
         appendBlock(b, 3, 0, 0);
         return b;
       }(),
       "меньше 4"},
      {"offset beyond 2 GiB",
       [] {
         Bytes b = difHeader(1);
         appendBlock(b, 8, 0x80000000u, 4);
         return b;
       }(),
       "2 ГиБ"},
      {"block without its mark",
       [] {
         Bytes b = difHeader(1);
         appendBlock(b, 8, 0, 4);
         b[32] = 'X';
         return b;
       }(),
       "FBLKNORD"},
      {"a block without data bytes",
       [] {
         Bytes b = difHeader(2);
         appendBlock(b, 8, 0, 4);
         appendBlock(b, 4, 0x20, 0);
         return b;
       }(),
       "блок 2 из 2 (смещение 0x20) без байтов данных"},
      {"two blocks that overlap",
       [] {
         Bytes b = difHeader(2);
         appendBlock(b, 12, 0x10, 8);
         appendBlock(b, 8, 0x16, 4);
         return b;
       }(),
       "блоки 1 и 2 из 2 перекрываются: 0x10–0x17 и 0x16–0x19"},
      {"a later block over an earlier one, out of order",
       [] {
         Bytes b = difHeader(3);
         appendBlock(b, 8, 0x40, 4);
         appendBlock(b, 20, 0x100, 16);
         appendBlock(b, 5, 0x10F, 1);
         return b;
       }(),
       "блоки 2 и 3 из 3 перекрываются: 0x100–0x10F и 0x10F–0x10F"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    const PatchBlocks p = parseDif(row.file);
    EXPECT_EQ(p.status, Status::Refused);
    EXPECT_NE(p.text.find(row.error), std::string::npos) << p.text;
  }

  // What other tools may write stays accepted: unaligned offsets, blocks out of order, blocks
  // that touch without overlapping.
  {
    Bytes b = difHeader(3);
    appendBlock(b, 7, 0x103, 3);
    appendBlock(b, 6, 0x21, 2);
    appendBlock(b, 5, 0x23, 1);
    const PatchBlocks p = parseDif(b);
    ASSERT_TRUE(p.ok()) << p.text;
    EXPECT_EQ(p.blocks.size(), 3u);
    Bytes image(0x200, 7);
    EXPECT_TRUE(applyBlocks(image, p.blocks).ok());
    EXPECT_EQ(image[0x21], 0xAA);
    EXPECT_EQ(image[0x23], 0xAA);
    EXPECT_EQ(image[0x105], 0xAA);
    EXPECT_EQ(image[0x24], 7);
  }

  // Valid files whose blocks lie beyond what an image may grow to: refused, image unchanged.
  for (const std::uint32_t offset : {0x10000000u, 0x7FFFFFF0u}) {
    SCOPED_TRACE(offset);
    const PatchBlocks p = parseDif(buildDif({DifBlock{offset, Bytes(16, 1)}}));
    ASSERT_TRUE(p.ok()) << p.text;
    Bytes image(4096, 7);
    const BlocksApplied r = applyBlocks(image, p.blocks);
    EXPECT_EQ(r.status, Status::Refused);
    EXPECT_FALSE(r.text.empty());
    EXPECT_EQ(image, Bytes(4096, 7));
  }
}

// A block may lengthen the image only where it goes on from its end (a save's growth block
// starts at the end rounded up to 16 bytes); one further out would fill the gap with zeros no
// patch wrote. Refused whole, the image unchanged. Past the end an undo block holds zeros:
// other bytes there say the image is shorter than the patch's original.
TEST(HostileDif, BlocksPastTheImageEndLengthenItOnlyWithoutAGap) {
  const Bytes image(4100, 7); // its end is no group boundary: the growth may start at 4112
  const struct {
    const char *name;
    std::vector<DifBlock> blocks;
    std::size_t grownTo; // 0: refused
  } rows[] = {
      {"inside", {{4000, Bytes(16, 1)}}, 4100},
      {"at the end", {{4100, Bytes(16, 1)}}, 4116},
      {"at the next group", {{4112, Bytes(16, 1)}}, 4128},
      {"one byte past it", {{4113, Bytes(16, 1)}}, 0},
      {"48 MiB out", {{0x3000000, Bytes(4, 1)}}, 0},
      {"a later block closes the gap", {{4128, Bytes(16, 2)}, {4112, Bytes(16, 1)}}, 4144},
      {"a gap between two growth blocks", {{4112, Bytes(16, 1)}, {4160, Bytes(16, 2)}}, 0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    Bytes patched = image;
    const BlocksApplied r = applyBlocks(patched, row.blocks);
    EXPECT_EQ(r.ok(), row.grownTo != 0) << r.text;
    if (row.grownTo == 0) {
      EXPECT_EQ(patched, image);
      EXPECT_NE(r.text.find("начинается за концом образа (4"), std::string::npos) << r.text;
      EXPECT_NE(r.text.find("байт нулей"), std::string::npos) << r.text;
    } else {
      EXPECT_EQ(patched.size(), row.grownTo);
    }
  }
  // The 48 MiB block is named by its number and offset.
  Bytes patched = image;
  const BlocksApplied far = applyBlocks(patched, {{16, Bytes(4, 1)}, {0x3000000, Bytes(4, 1)}});
  EXPECT_NE(far.text.find("блок 2 из 2 (смещение 0x3000000, 4 байт)"), std::string::npos)
      << far.text;

  // Undo blocks past the end: zeros are a save's growth, other bytes a longer original.
  EXPECT_FALSE(firstUndoMismatch(image, {{4096, Bytes{7, 7, 7, 7, 0, 0, 0, 0}}}));
  EXPECT_EQ(firstUndoMismatch(image, {{4096, Bytes{7, 7, 7, 7, 0, 0xFF}}}), 4100u);
  EXPECT_EQ(firstUndoMismatch(image, {{8192, Bytes(16, 0xFF)}}), 4100u);
}

// A write that fails half-way (the file size limit stops it) leaves the old file as it was
// and no temporary file behind; a read-only target is refused by the save.
TEST(SafeWrite, FailedWriteKeepsTheOldFile) {
  const std::string dir = tempDir("safewrite");
  const std::string path = dir + "/old.dif";
  const Bytes old(1000, 0x11);
  writeFile(path, old);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const FilesWritten w = writeFileAtomic(path, Bytes(1u << 20, 0x22));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(w.ok());
  EXPECT_FALSE(w.text.empty());
  EXPECT_EQ(readFile(path), old);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(dir))
    ++files;
  EXPECT_EQ(files, 1u) << "the temporary file is removed";

  const FilesWritten missing = writeFileAtomic(dir + "/no/such/folder/x.dif", Bytes(10, 1));
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.text.empty());
}

TEST(SafeWrite, ReadOnlyTargetIsRefused) {
  auto s = openSample(0, "readonly");
  randomEdits(*s->editor, 7, 3);
  s->editor->setTitle(s->model().lmenu.roots().front(), "X");
  const std::string target = s->dir + "/locked.dif";
  const Bytes old(64, 0x33);
  writeFile(target, old);
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  const SaveOutcome out = s->save("locked.dif");
  EXPECT_EQ(out.status, Status::Failed);
  EXPECT_TRUE(out.written.empty());
  EXPECT_EQ(readFile(target), old);
  EXPECT_TRUE(anyMessageHas(s->host, "Не удалось записать файл"));
}

// The version text comes from the image; an image naming itself with path separators must
// not make the map reader or writer leave the program folder.
TEST(HostileImage, VersionWithPathSeparatorsStaysInTheProgramFolder) {
  Bytes image = makeSampleImage(0);
  const std::string evil = "../../escaped";
  const std::string marker = std::string("GpS/W Version \0\0\0\0", 18) + evil + '\0';
  ASSERT_TRUE(putBytes(image, sample::kVersionAt, asBytes(marker)));
  const std::string root = tempDir("version-escape");
  const std::string programDir = root + "/a/b";
  std::filesystem::create_directories(programDir);
  auto s = std::make_unique<Session>();
  s->dir = programDir;
  s->imagePath = programDir + "/fw.bin";
  writeFile(s->imagePath, image);
  s->editor = std::make_unique<Editor>(s->host, programDir);
  s->editor->startUp(s->imagePath);
  ASSERT_EQ(s->fw().binVersion, evil);
  s->editor->confirmLanguage();
  s->editor->analyse();
  s->editor->writeFoundMap(); // "Сохранить mnu"
  const std::string written = s->editor->lastMapWritten();
  EXPECT_FALSE(fileExists(root + "/escaped.mnu")) << "map written outside the program folder";
  if (!written.empty()) {
    const auto canonical = std::filesystem::weakly_canonical(written).string();
    EXPECT_EQ(canonical.rfind(std::filesystem::weakly_canonical(programDir).string(), 0), 0u)
        << canonical;
  }
}
