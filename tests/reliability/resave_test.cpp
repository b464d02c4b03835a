// Rounds of save -> reopen -> save of the sample with no edits, the saved whole image opened
// again each time: every text of every key menu reads back as the first save wrote it, and
// no byte changes outside the language's text table, the key slots, the text count and the
// free space above the data. Once the language's free text numbers run out, the save is
// refused and writes nothing.
#include <gtest/gtest.h>

#include <cstdio>

#include "Session.h"
#include "core/files.h"
#include "output/freespace.h"
#include "sample/sample.h"
#include "text/cp1251.h"

using namespace tirvol;
using namespace tirvol::test;

namespace {

// Every key's text and its items' texts, in order.
std::vector<std::string> keyMenuTexts(const Model &model) {
  std::vector<std::string> out;
  for (const Node *k : model.lmenu.roots()) {
    out.push_back(k->key + ": " + cp1251ToUtf8(k->text));
    for (const Node *c : k->children)
      out.push_back("  " + cp1251ToUtf8(c->text));
  }
  return out;
}

struct Allowed {
  std::vector<std::pair<std::size_t, std::size_t>> ranges; // [from, to)
  std::size_t dataEnd = 0;
  [[nodiscard]] bool contains(std::size_t i) const {
    if (i >= dataEnd)
      return true;
    for (const auto &[from, to] : ranges)
      if (i >= from && i < to)
        return true;
    return false;
  }
};

} // namespace

TEST(Resave, ThirtyRoundsReadBackTheSameAndTouchOnlyTheirOwnBytes) {
  const Bytes original = makeSampleImage(0);
  const std::string map = makeSampleMap();
  auto first = openSession(original, map, sampleVersion(), "resave");
  const std::vector<std::string> opened = keyMenuTexts(first->model());
  std::vector<std::string> expected; // as the first save wrote them

  Allowed allowed;
  {
    Firmware &fw = first->fw();
    const auto lang = static_cast<std::size_t>(fw.langIndex);
    allowed.ranges.emplace_back(fw.langPtr[lang], fw.langPtr[lang + 1]);
    allowed.ranges.emplace_back(fw.textTablePos - 4, fw.textTablePos);
    // Once the numbers pass the language's table the user agrees to move it (the session
    // answers Да): the language's entry in the language pointer table then changes.
    const std::int64_t q = *readBE32(fw.bin, fw.textTablePos + 8);
    allowed.ranges.emplace_back(q + 4 * std::int64_t{fw.langIndex}, q + 4 * fw.langIndex + 4);
    for (const Node *k : first->model().lmenu.roots())
      if (const std::int32_t *slot = tagNumber(k->tag))
        allowed.ranges.emplace_back(*slot, *slot + 4);
    Firmware scan;
    scan.bin = original;
    allowed.dataEnd = static_cast<std::size_t>(findFreeSpace(scan));
  }

  Bytes image = original;
  int saved = 0;
  int refused = 0;
  for (int round = 1; round <= 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto s = openSession(image, map, sampleVersion(), "resave");
    if (round == 2) {
      // The first save appended its space to each text it wrote (a key with a single item
      // writes no text), and nothing else.
      expected = keyMenuTexts(s->model());
      ASSERT_EQ(expected.size(), opened.size());
      for (std::size_t i = 0; i < opened.size(); ++i)
        EXPECT_TRUE(expected[i] == opened[i] || expected[i] == opened[i] + " ") << expected[i];
    } else if (round > 2) {
      EXPECT_EQ(keyMenuTexts(s->model()), expected);
    }
    const SaveOutcome out = s->save("next.bin");
    if (const EncodeReport &encoded = s->editor->lastEncode(); !encoded.ok()) {
      ++refused;
      EXPECT_EQ(encoded.status, Status::Refused);
      EXPECT_NE(encoded.text.find("Свободные номера текстов исчерпаны"), std::string::npos);
      EXPECT_TRUE(out.written.empty());
      EXPECT_FALSE(fileExists(s->dir + "/next.bin"));
      continue;
    }
    ASSERT_EQ(refused, 0) << "a refused round is followed by refused rounds only";
    ASSERT_EQ(out.written.size(), 1u) << out.text;
    ++saved;
    const Bytes next = readFile(s->dir + "/next.bin");
    ASSERT_GE(next.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i)
      if (next[i] != original[i] && !allowed.contains(i)) {
        ADD_FAILURE() << "byte 0x" << std::hex << i << " changed";
        break;
      }
    image = next;
  }
  std::printf("%d rounds saved, %d refused (text numbers used up)\n", saved, refused);
  EXPECT_GE(saved, 20);
  // The last image read back once more.
  auto last = openSession(image, map, sampleVersion(), "resave");
  EXPECT_EQ(keyMenuTexts(last->model()), expected);
}
