/*
 * Lays out a small image from a recipe in one upward pass, with pos as the next free offset. Names
 * come first, then the error text, the header, the language list, the table of table pointers, the
 * text tables and the texts. Header fields that point forward are filled in once their targets
 * have an offset.
 */
#include "LanguageImage.h"

#include "ImageBuilder.h"

namespace tirvol::test {

LanguageImage makeLanguageImage(const LanguageRecipe &recipe) {
  LanguageImage out;
  ImageBuilder b(0x40, 0x11);
  std::size_t pos = 0x40;
  // Name table.
  for (const auto &name : recipe.names) {
    b.fill(pos, 40, 0).text(pos, name, false);
    pos += 40;
  }
  // An entry of zeros follows the last name.
  b.fill(pos, 40, 0);
  pos += 40;
  // "*ERROR*".
  const std::size_t error = pos;
  b.text(pos, "*ERROR*");
  // Skips seven characters and the zero, then rounds up to 16. With three names error is at 0xE0,
  // so pos becomes 0xF0 and P 0xF4.
  pos = (pos + 8 + 15) / 16 * 16;
  // Header: count, pointer, ..., Q at +8, L at +60.
  const std::size_t P = pos + 4;
  out.header = static_cast<std::uint32_t>(P);
  std::size_t textsPerLanguage = recipe.texts.empty() ? 1 : recipe.texts[0].size();
  b.fill(pos, 80, 0);
  b.be32(pos, static_cast<std::uint32_t>(recipe.textCount ? recipe.textCount : textsPerLanguage));
  b.be32(P, static_cast<std::uint32_t>(error));
  pos += 80;
  const std::size_t L = pos;
  for (int n : recipe.list)
    b.bytes(pos++, {n});
  b.bytes(pos++, {0});
  pos = (pos + 15) / 16 * 16;
  const std::size_t Q = pos;
  b.be32(P + 8, static_cast<std::uint32_t>(Q));
  b.be32(P + 60, static_cast<std::uint32_t>(L));
  pos += 4 * recipe.list.size();
  // Text pointer tables, one after another, then the texts.
  std::vector<std::size_t> tables;
  for (std::size_t i = 0; i < recipe.list.size(); ++i) {
    // A listed language without texts in the recipe still gets a table of one slot.
    const std::size_t count = i < recipe.texts.size() ? recipe.texts[i].size() : 1;
    tables.push_back(pos);
    b.be32(Q + 4 * i, static_cast<std::uint32_t>(pos));
    pos += 4 * std::max<std::size_t>(count, 1);
  }
  for (std::size_t i = 0; i < recipe.list.size(); ++i) {
    const auto &texts = i < recipe.texts.size() ? recipe.texts[i] : std::vector<std::string>{};
    for (std::size_t j = 0; j < std::max<std::size_t>(texts.size(), 1); ++j) {
      // An empty text 0 shares the error text and takes no space, so pos stays put. Testing
      // texts.empty() first protects texts[0].
      if (j == 0 && (texts.empty() || texts[0].empty())) {
        b.be32(tables[i], static_cast<std::uint32_t>(error));
        continue;
      }
      b.be32(tables[i] + 4 * j, static_cast<std::uint32_t>(pos));
      b.text(pos, texts[j]);
      pos += texts[j].size() + 1;
    }
    out.tables.push_back(static_cast<std::uint32_t>(tables[i]));
  }
  b.fill(pos, 64, 0xFF);
  out.bin = b.build();
  return out;
}

} // namespace tirvol::test
