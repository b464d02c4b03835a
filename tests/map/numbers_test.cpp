/*
 * Fixes how number text from a map becomes a 32-bit value. Map numbers first pass through
 * hexPrefixToAmpH and then readMapNumber, while readBareHex takes hex digits without a prefix.
 * Text that stops being a number is no error: the digits read so far count, or 0 if there are
 * none. A value too large for 32 bits is reported through the fits flag instead.
 */
#include <gtest/gtest.h>

#include "map/numbers.h"

using namespace tirvol;

namespace {

struct NumberCase {
  // Becomes part of the generated test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char *name;
  const char *text; // as written in the map, before "0x" becomes "&H"
  // Decides whether a blank may stand before a hex prefix: " 0x10" reads as 0 when strict and as
  // 0x10 otherwise.
  bool strict;
  std::int32_t value;
  // When false, value is not compared.
  bool fits;
};

const NumberCase kNumbers[] = {
    {"lower_0x", "0x1C2E34", true, 0x1C2E34, true},
    {"ampH", "&H1C2E34", true, 0x1C2E34, true},
    {"ampH_lower_h", "&h1c2e34", true, 0x1C2E34, true},
    {"decimal", "1846836", true, 1846836, true},
    {"capital_X_reads_0", "0X1C2E34", true, 0, true},
    {"blank_before_prefix_reads_0", " 0x10", true, 0, true},
    {"blank_before_prefix_ok_in_bounds", " 0x10", false, 0x10, true},
    {"blank_before_decimal_harmless", "  1846836", true, 1846836, true},
    {"blanks_and_tabs_inside", "0x1C 2E\t34", true, 0x1C2E34, true},
    {"decimal_blanks_inside", "1 2\t3", true, 123, true},
    {"stops_at_non_digit", "0x12G4", true, 0x12, true},
    {"decimal_stops", "12abc", true, 12, true},
    {"no_digits", "abc", true, 0, true},
    {"empty", "", true, 0, true},
    {"hex_prefix_only", "0x", true, 0, true},
    {"eight_digits", "0x7FFFFFFF", true, 0x7FFFFFFF, true},
    {"top_bit_negative", "0xFFFFFFFF", true, -1, true},
    {"top_bit_min", "0x80000000", true, INT32_MIN, true},
    {"nine_digits_do_not_fit", "0x123456789", true, 0, false},
    {"leading_zeros_free", "0x0000000012", true, 0x12, true},
    {"half_down_to_even", "2.5", true, 2, true},
    {"half_up_to_even", "3.5", true, 4, true},
    {"above_half", "2.51", true, 3, true},
    {"below_half", "2.49", true, 2, true},
    {"negative_half", "-2.5", true, -2, true},
    {"exponent", "1E3", true, 1000, true},
    {"exponent_lower_negative", "15e-1", true, 2, true},
    {"dangling_exponent", "7E", true, 7, true},
    {"decimal_max", "2147483647", true, INT32_MAX, true},
    {"decimal_too_big", "2147483648", true, 0, false},
    {"decimal_rounds_past_max", "2147483647.5", true, 0, false},
    {"huge_exponent", "1E999999999999", true, 0, false},
    {"tiny_exponent", "1E-999999999999", true, 0, true},
    {"sign_then_text", "-x", true, 0, true},
    {"second_point_stops", "1.5.5", true, 2, true},
};

class MapNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(MapNumbers, ReadAsTheMapMeansThem) {
  const auto &c = GetParam();
  const MapNumber n = readMapNumber(hexPrefixToAmpH(c.text), c.strict);
  EXPECT_EQ(n.fits, c.fits);
  if (c.fits) {
    EXPECT_EQ(n.value, c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MapNumbers, testing::ValuesIn(kNumbers),
                         [](const auto &info) { return std::string(info.param.name); });

// The prefix is replaced wherever it stands, as a pair of bounds on one line needs. In "00x" the
// first 0 stays and the pair after it changes.
TEST(MapNumbers, OnlyLowerCase0xBecomesAmpH) {
  EXPECT_EQ(hexPrefixToAmpH("0x10-0x20"), "&H10-&H20");
  EXPECT_EQ(hexPrefixToAmpH("0X10"), "0X10");
  EXPECT_EQ(hexPrefixToAmpH("00x"), "0&H");
}

TEST(MapNumbers, BareHexOfCommandAndAddBin) {
  EXPECT_EQ(readBareHex("C8").value, 0xC8);
  EXPECT_EQ(readBareHex("c8").value, 0xC8);
  EXPECT_EQ(readBareHex("1A0000").value, 0x1A0000);
  EXPECT_EQ(readBareHex("0xC8").value, 0); // the "x" stops the digits
  EXPECT_EQ(readBareHex("").value, 0);
  // Nine hex digits with a leading 1 need 33 bits.
  EXPECT_FALSE(readBareHex("100000000").fits);
}

TEST(MapNumbers, VeryLongNumberIsReadOnce) {
  // Ten million digits: read in one linear pass, and far too large for 32 bits.
  const std::string digits(10'000'000, '7');
  EXPECT_FALSE(readMapNumber(digits, true).fits);
  EXPECT_FALSE(readMapNumber("&H" + digits, true).fits);
  // Length alone must not decide the fit: the only digit other than 0 stands ten million places
  // behind the point, so the value rounds to 0 and fits.
  const std::string zeros = "0." + std::string(10'000'000, '0') + "1";
  const MapNumber tiny = readMapNumber(zeros, true);
  EXPECT_TRUE(tiny.fits);
  EXPECT_EQ(tiny.value, 0);
}

} // namespace
