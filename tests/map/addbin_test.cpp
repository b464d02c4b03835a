#include <algorithm>

#include "MapFixture.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

class AddBin : public MapFixture {
protected:
  void SetUp() override {
    // The base must run first because it creates the folder that part() and insert() write into.
    MapFixture::SetUp();
    // The 1 MiB image is filled with 0xAA so that untouched bytes differ from inserted ones and
    // from zero filling.
    fw.bin.assign(0x100000, 0xAA);
  }

  // A file of the given length filled with one byte.
  std::string part(const std::string &name, std::size_t length, std::uint8_t fill) {
    const std::string path = dir + "/" + name;
    writeFile(path, std::vector<std::uint8_t>(length, fill));
    return path;
  }

  // Runs the insertion pass over the map, answering the dialogs in order.
  MapLoadReport insert(std::string_view map, std::deque<std::string> files) {
    const std::string path = dir + "/parts.mnu";
    writeFile(path, map);
    model.mapPath = path;
    host.dialogAnswers = std::move(files);
    return loadMapBin(fw, model, MapPass::Insertion, answers());
  }

  // The range is half-open and unchecked: "to" must not exceed the image size, hence the size
  // assertions before calls that reach past the original end.
  bool allEqual(std::size_t from, std::size_t to, std::uint8_t value) const {
    return std::all_of(fw.bin.begin() + static_cast<std::ptrdiff_t>(from),
                       fw.bin.begin() + static_cast<std::ptrdiff_t>(to),
                       [value](std::uint8_t b) { return b == value; });
  }
};

TEST_F(AddBin, FileRightBehindTheImageEnd) {
  const auto file = part("a.bin", 0x20000, 0x11);
  EXPECT_TRUE(insert(crlf({"[AddBin]", "C:\\old\\other.bin=100000"}), {file}).warnings.empty());
  ASSERT_EQ(fw.bin.size(), 0x120000u);
  EXPECT_TRUE(allEqual(0, 0x100000, 0xAA));
  EXPECT_TRUE(allEqual(0x100000, 0x120000, 0x11));
  EXPECT_EQ(fw.addBinPos, (std::vector<std::int32_t>{0, 0x100000}));
  EXPECT_EQ(fw.addBinPath, (std::vector<std::string>{"", file}));
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_EQ(host.dialogs[0].purpose, FilePurpose::InsertFile);
}

TEST_F(AddBin, GapBeforeTheFileIsZeroFilled) {
  insert(crlf({"[addbin]", "x=180000"}), {part("a.bin", 0x20000, 0x11)});
  ASSERT_EQ(fw.bin.size(), 0x1A0000u);
  EXPECT_TRUE(allEqual(0x100000, 0x180000, 0x00));
  EXPECT_TRUE(allEqual(0x180000, 0x1A0000, 0x11));
}

TEST_F(AddBin, FileInsideTheImageKeepsItsLength) {
  insert(crlf({"[addbin]", "x=80000"}), {part("a.bin", 0x10000, 0x11)});
  ASSERT_EQ(fw.bin.size(), 0x100000u);
  // Starting at 0x7FFFF checks the last byte before the insertion, which would catch a write one
  // byte too early.
  EXPECT_TRUE(allEqual(0x7FFFF, 0x80000, 0xAA));
  EXPECT_TRUE(allEqual(0x80000, 0x90000, 0x11));
  EXPECT_TRUE(allEqual(0x90000, 0x100000, 0xAA));
}

TEST_F(AddBin, EntriesInFileOrderAndACancelledOne) {
  const auto a = part("a.bin", 0x10, 0x11);
  const auto b = part("b.bin", 0x10, 0x22);
  insert(crlf({"[addbin]", "a=100000", "[keys]", "k=1", "[AddBin]", "b=100010"}), {a, b});
  EXPECT_EQ(host.dialogs.size(), 2u);
  EXPECT_EQ(fw.addBinPos, (std::vector<std::int32_t>{0, 0x100000, 0x100010}));
  EXPECT_EQ(fw.addBinPath, (std::vector<std::string>{"", a, b}));
  EXPECT_TRUE(model.lmenu.empty()) << "the insertion pass reads nothing else";

  Firmware other;
  other.bin.assign(0x100, 0);
  host.dialogs.clear();
  host.dialogAnswers = {"", b};
  writeFile(dir + "/two.mnu", crlf({"[addbin]", "a=10", "b=20"}));
  model.mapPath = dir + "/two.mnu";
  loadMapBin(other, model, MapPass::Insertion, answers());
  EXPECT_EQ(host.dialogs.size(), 2u);
  EXPECT_EQ(other.addBinPos, (std::vector<std::int32_t>{0, 0x20}));
  EXPECT_EQ(other.addBinPath, (std::vector<std::string>{"", b}));
}

TEST_F(AddBin, OffsetsTheMapCannotMean) {
  const auto file = part("a.bin", 0x20000, 0x11);
  const struct {
    const char *entry;
    std::size_t dialogs;
    bool said; // why the file was left out
    bool skipped;
  } cases[] = {
      {"x=FFF0000", 1, true, false},  // the file would pass 256 MiB
      {"x=80000000", 1, true, false}, // 2 GiB: negative as a 32-bit map number
      {"x=FFFFFFFF", 1, true, false}, {"x=100000000", 0, false, true}, // does not fit 32 bits
      {"no equals", 0, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.entry);
    host.dialogs.clear();
    const auto report = insert(crlf({"[addbin]", c.entry}), {file});
    EXPECT_EQ(fw.bin.size(), 0x100000u);
    EXPECT_EQ(fw.addBinPos.size(), 1u);
    EXPECT_EQ(host.dialogs.size(), c.dialogs);
    EXPECT_EQ(report.warnings.size(), c.said ? 1u : 0u);
    EXPECT_EQ(report.skipped.size(), c.skipped ? 1u : 0u);
  }
  EXPECT_EQ(insert(crlf({"[addbin]", "x=80000000"}), {file}).warnings,
            std::vector<std::string>{
                "Файл " + file + " не вставлен: смещение 0x80000000 выходит за пределы 256 МБ."});
}

TEST_F(AddBin, FileEndingExactlyAtTheImageLimitIsInserted) {
  const auto file = part("a.bin", 0x10, 0x11);
  EXPECT_TRUE(addBinFile(fw, file, static_cast<std::int64_t>(kMaxImageSize) - 0x10));
  EXPECT_EQ(fw.bin.size(), static_cast<std::size_t>(kMaxImageSize));
}

TEST_F(AddBin, CancelMissingFileAndOffsetZero) {
  for (const std::string &none : {std::string(), dir + "/missing.bin"}) {
    const Outcome inserted = addBinFile(fw, none, 0x10);
    EXPECT_EQ(inserted.status, Status::Cancelled);
    EXPECT_EQ(inserted.text, ""); // nothing to say
  }
  EXPECT_EQ(fw.addBinPos.size(), 1u);

  // Written as 0x1A0000 the offset reads as 0: the file overwrites the image's start.
  insert(crlf({"[addbin]", "x=0x1A0000"}), {part("a.bin", 4, 0x11)});
  EXPECT_EQ(fw.addBinPos, (std::vector<std::int32_t>{0, 0}));
  EXPECT_TRUE(allEqual(0, 4, 0x11));
  EXPECT_TRUE(allEqual(4, 8, 0xAA));
}

TEST_F(AddBin, FullLoadKeepsTheInsertedFiles) {
  // These entries imitate an earlier insertion pass; the full load must neither reset them nor ask
  // again for its own [addbin] entry.
  fw.addBinPos.push_back(0x100000);
  fw.addBinPath.push_back("/x/a.bin");
  load(crlf({"[addbin]", "x=10"}));
  EXPECT_TRUE(host.dialogs.empty());
  EXPECT_EQ(fw.addBinPos.size(), 2u);
}

} // namespace
