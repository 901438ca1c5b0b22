/*
 * Pins down the rules for numbers and text on which the rest of the program builds: rounding and
 * narrowing, reading a number from text and writing it back, one-based text positions, and the
 * display of received bytes. Values that do not fit end in StepFailed instead of wrapping or
 * saturating, and the last test shows how callers absorb that failure. Most tests run a table or a
 * list of calls, so one failing expectation does not hide the others.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/basic.hpp"

using namespace ortlux;

// The range counts after rounding, not before: -32768.5 lies below the 16-bit range, yet its even
// neighbour -32768 fits.
TEST(RoundEven, HalvesGoToTheEvenNeighbour) {
  struct Row {
    const char* name;
    double in;
    int32_t out;
  } rows[] = {
      {"2.5 down to 2", 2.5, 2},     {"3.5 up to 4", 3.5, 4},      {"-2.5 to -2", -2.5, -2},
      {"0.5 to 0", 0.5, 0},          {"1.5 to 2", 1.5, 2},         {"not a half rounds", 2.4999, 2},
      {"32767.4 fits", 32767.4, 32767}, {"-32768.5 to -32768", -32768.5, -32768},
  };
  for (const auto& r : rows) EXPECT_EQ(Round_Even16(r.in), r.out) << r.name;
}

TEST(RoundEven, FailsOutsideTheTargetRange) {
  EXPECT_THROW(Round_Even16(32767.5), StepFailed);  // goes to the even 32768
  // Rounds to -32769, one below the smallest 16-bit value.
  EXPECT_THROW(Round_Even16(-32768.6), StepFailed);
  EXPECT_THROW(Round_Even16(std::nan("")), StepFailed);
  EXPECT_EQ(Round_Even32(2147483647.0), 2147483647);
  // A double holds this half exactly; the tie goes to the even 2147483648, one more than 32 bits
  // can hold.
  EXPECT_THROW(Round_Even32(2147483647.5), StepFailed);
  EXPECT_THROW(Round_Even32(std::numeric_limits<double>::infinity()), StepFailed);
}

TEST(ToSingle, FailsWhenTheValueDoesNotFit) {
  EXPECT_FLOAT_EQ(To_Single(1.5), 1.5f);
  EXPECT_THROW(To_Single(1e39), StepFailed);
  EXPECT_THROW(To_Single(std::nan("")), StepFailed);
  // Finite as a double, but far beyond the largest float of about 3.4E+38, so the narrowing itself
  // has to fail.
  EXPECT_THROW(Value::Single(-1e300), StepFailed);
  EXPECT_THROW(Value::Double(std::numeric_limits<double>::infinity()), StepFailed);
}

// Text without a number is no failure but reads 0, and whatever follows the number is ignored. The
// comma ends a number and is no decimal sign, so "4807,5" gives 4807.
TEST(ParseNumber, ReadsTheNumberInFront) {
  struct Row {
    const char* name;
    const char* in;
    double out;
  } rows[] = {
      {"empty reads 0", "", 0},
      {"no number in front", "abc", 0},
      {"leading blanks skipped", "   12.5", 12.5},
      {"stops at a comma", "4807,5", 4807},
      {"stops at a letter", "7x", 7},
      {"sign", "-10.25", -10.25},
      {"plus sign", "+3", 3},
      {"point first", ".9", 0.9},
      {"leading zeros", "0004.5", 4.5},
      {"stops at the star", "0.9*47", 0.9},
      {"exponent", "1.5E+20", 1.5e20},
      {"E without digits stops", "12E", 12},
      {"second point stops", "1.2.3", 1.2},
      {"lone sign", "-", 0},
  };
  for (const auto& r : rows) EXPECT_DOUBLE_EQ(Parse_Number(r.in), r.out) << r.name;
}

// Only a value too large for a double fails; one too small reads 0, whether its
// smallness is written in zeros or in the exponent.
TEST(ParseNumber, BeyondTheRangeOfADouble) {
  // With 330 zeros the digit 1 stands for 1E-331, below the smallest double of about 4.9E-324. In
  // the last row the exponent outweighs them: 1E-331 times 1E700 is 1E369, above the largest
  // double of about 1.8E308.
  const std::string zeros(330, '0');
  struct Row {
    const char* name;
    std::string in;
    bool fails;
  } rows[] = {
      {"330 zeros behind the point", "0." + zeros + "1", false},
      {"330 zeros behind the point, negative", "-0." + zeros + "1", false},
      {"point first, 330 zeros", "." + zeros + "1*47", false},
      {"tiny exponent", "1E-999", false},
      {"many digits cancelled by a tiny exponent", "123456789E-400", false},
      {"huge exponent", "1E999", true},
      {"400 digits", std::string(400, '9'), true},
      {"400 digits behind leading zeros", "000" + std::string(400, '9') + ".5", true},
      {"zeros behind the point do not hide a huge exponent", "0." + zeros + "1E700", true},
  };
  for (const auto& r : rows) {
    if (r.fails) {
      EXPECT_THROW(Parse_Number(r.in), StepFailed) << r.name;
    } else {
      // Negative zero compares equal to 0, so the sign of a vanished negative number is left open.
      EXPECT_EQ(Parse_Number(r.in), 0) << r.name;
    }
  }
}

// A number that is not negative carries a blank where the minus would stand; Without_Blank takes
// it off again.
TEST(FormatNumber, BlankSignAndDigits) {
  EXPECT_EQ(Format_Number(57), " 57");
  EXPECT_EQ(Format_Number(0), " 0");
  EXPECT_EQ(Format_Number(-5), "-5");
  EXPECT_EQ(Format_Number(1.2), " 1.2");
  EXPECT_EQ(Format_Number(0.9), " 0.9");
  EXPECT_EQ(Format_Number(11.516666666666667), " 11.5166666666667");  // 15 significant
  EXPECT_EQ(Format_Number(11.516666666666667f), " 11.51667");        // 7 significant
  EXPECT_EQ(Format_Number(39999.85f), " 39999.85");
  EXPECT_EQ(Format_Number(-39999.09f), "-39999.09");
  EXPECT_EQ(Format_Number(10.0), " 10");  // no trailing zeros
  EXPECT_EQ(Format_Number(1.5e20), " 1.5E+20");
  EXPECT_EQ(Format_Number(Value()), " 0");
  EXPECT_EQ(Format_Number(Value::Int16(0)), " 0");
  // The value must remember that it is single: 0.1 as a float, written with 15 digits, would show
  // as 0.100000001490116.
  EXPECT_EQ(Format_Number(Value::Single(0.1)), " 0.1");
  EXPECT_EQ(Format_Number(Value::Double(0.1)), " 0.1");
  EXPECT_EQ(Format_Text("08"), " 8");
  EXPECT_EQ(Format_Text(""), " 0");
  EXPECT_EQ(Without_Blank(Format_Number(-1.5)), "-1.5");
  EXPECT_EQ(Without_Blank(Format_Number(1.5)), "1.5");
}

TEST(FormatNumber, ReadsBackTheSameValue) {
  // Fifteen digits do not always restore a double exactly, hence a relative tolerance:
  // 11.516666666666667 comes back as 11.5166666666667, about 3E-14 off, where 1.15E-13 is allowed.
  for (double v : {11.516666666666667, -39999.09375, 1e-7, 123456789012.5, 1.5e20}) {
    EXPECT_NEAR(Parse_Number(Format_Number(v)), v, std::fabs(v) * 1e-14);
  }
  for (float v : {39999.85f, -39999.09f, 0.2083333f, 1e-6f, 3.4e38f}) EXPECT_EQ(static_cast<float>(Parse_Number(Format_Number(v))), v);
}

TEST(TextPositions, OneBasedSearchAndPieces) {
  // The comma is the seventh character counted from 1; 0 means not found, which is why 0 is
  // refused as a start.
  EXPECT_EQ(InStr(1, "$GPGGA,1", ","), 7);
  EXPECT_EQ(InStr(8, "$GPGGA,1", ","), 0);
  EXPECT_EQ(InStr(9, "$GPGGA,1", ","), 0);   // just behind the end
  EXPECT_EQ(InStr(50, "$GPGGA,1", ","), 0);  // far behind the end
  EXPECT_THROW(InStr(0, "abc", "a"), StepFailed);
  EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Mid("abcdef", 5, 10), "ef");  // stops at the end
  EXPECT_EQ(Mid("abcdef", 7, 1), "");
  EXPECT_EQ(Mid("abcdef", 3, 0), "");
  EXPECT_EQ(Mid("abcdef", 3), "cdef");
  EXPECT_THROW(Mid("abcdef", 0, 1), StepFailed);
  EXPECT_THROW(Mid("abcdef", 1, -1), StepFailed);
  EXPECT_EQ(Right("abcdef", 2), "ef");
  EXPECT_EQ(Right("abcdef", 20), "abcdef");
  EXPECT_EQ(Left("abcdef", 2), "ab");
}

// Every received byte becomes exactly one character of the caption.
TEST(ReceivedText, EachByteIsOneWindows1252Character) {
  EXPECT_EQ(Received_Text("4807.038,N*47\r\n"), "4807.038,N*47\r\n");
  EXPECT_EQ(Received_Text(""), "");
  // 0x80 to 0x9F as Windows-1252 gives them, the unassigned five as their own code point.
  const char32_t high[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                             0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                             0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                             0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
  std::string all;
  for (int b = 0x80; b <= 0xFF; ++b) all += static_cast<char>(b);
  const std::string shown = Received_Text(all);
  // An assertion, as the decoding below relies on the text being well formed.
  ASSERT_EQ(Char_Len(shown), 128);
  // Decode the caption again and compare character by character.
  std::u32string chars;
  // Two- and three-byte sequences suffice, since every expected character lies between U+0080 and
  // U+FFFF. Byte 0x80 arrives as E2 82 AC: 0x2, then 0x82, then 0x20AC, the euro sign.
  for (size_t i = 0; i < shown.size();) {
    const auto c = static_cast<unsigned char>(shown[i]);
    const int n = c >= 0xE0 ? 3 : 2;
    char32_t cp = c & (n == 3 ? 0x0F : 0x1F);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(shown[i + k]) & 0x3F);
    chars += cp;
    i += n;
  }
  // Must stop the test on a mismatch, or the loop below could index past the end.
  ASSERT_EQ(chars.size(), 128u);
  for (int b = 0x80; b <= 0xFF; ++b)
    EXPECT_EQ(chars[b - 0x80], b < 0xA0 ? high[b - 0x80] : char32_t(b)) << "byte " << b;
  // These two bytes are the UTF-8 form of one letter, but received bytes are not read as UTF-8:
  // they stay two characters and remain distinct from the single byte 0xE4.
  EXPECT_EQ(Received_Text("\xC3\xA4"), "Ã¤");
  EXPECT_NE(Received_Text("\xC3\xA4"), Received_Text("\xE4"));
}

TEST(TextPositions, CharactersOfUtf8) {
  EXPECT_EQ(Char_Len("Höhe"), 4);
  // Nine characters are ten bytes here; a cut after nine bytes would lose the final "d".
  EXPECT_EQ(Char_Left("Karte_Süd.jpg", 9), "Karte_Süd");
  EXPECT_EQ(Char_Left("ab", 5), "ab");
}

TEST(FailedSteps, OnlyTheFailedStepIsSkipped) {
  int done = 0;
  Skip_Failed([&] { Fail("x"); });
  Skip_Failed([&] { ++done; });
  EXPECT_EQ(done, 1);
  // The rounding fails before the comparison is reached, and a condition that fails counts as
  // true.
  EXPECT_TRUE(Holds_Or_Failed([] { return Round_Even16(1e9) > 0; }));
  EXPECT_FALSE(Holds_Or_Failed([] { return false; }));
  // Anything else is a bug and passes through.
  EXPECT_THROW(Skip_Failed([] { throw std::logic_error("bug"); }), std::logic_error);
}
