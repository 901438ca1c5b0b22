#include <gtest/gtest.h>

#include <string>

#include "map/degmin.hpp"
#include "platform/basic.hpp"

using namespace ortlux;

namespace {

struct SplitRow {
  const char* name;
  std::string text;
  char sep;
  bool both_read;
  double deg, min;  // expected, starting from deg = 7 and min = 9
};

const SplitRow split_rows[] = {
    {"latitude_of_a_fix", "4807.038", '.', true, 48, 7.038},
    {"longitude_with_leading_zero", "01131.000", '.', true, 11, 31},
    {"separator_at_3_reads_degrees_0", "07.5", '.', true, 0, 7.5},
    {"no_separator_keeps_both", "1131", '.', false, 7, 9},
    {"separator_at_1_keeps_both", ".5", '.', false, 7, 9},
    {"separator_at_2_keeps_both", "1.5", '.', false, 7, 9},
    {"empty_text_keeps_both", "", '.', false, 7, 9},
    {"comma_separator", "4807,038", ',', true, 48, 7},  // the minutes read up to the comma
    {"comma_not_a_point", "4807,038", '.', false, 7, 9},
    // Each part stands alone: degrees too large for a double keep theirs only.
    {"degrees_overflow_keep_degrees", "1E40012.5", '.', false, 7, 12.5},
};

class SplitDegMin : public testing::TestWithParam<SplitRow> {};

TEST_P(SplitDegMin, ReadsOrKeepsEachPart) {
  const SplitRow& r = GetParam();
  double deg = 7, min = 9;
  EXPECT_EQ(Split_DegMin(r.text, r.sep, deg, min), r.both_read);
  EXPECT_DOUBLE_EQ(deg, r.deg);
  EXPECT_DOUBLE_EQ(min, r.min);
}

INSTANTIATE_TEST_SUITE_P(Rows, SplitDegMin, testing::ValuesIn(split_rows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(ParseDegMin, SumsDegreesAndMinutesOfTheKeptParts) {
  double deg = 0, min = 0;
  EXPECT_DOUBLE_EQ(Parse_DegMin("4807.038", deg, min), 48 + 7.038 / 60);
  // No ".": the previous parts give the previous value.
  EXPECT_DOUBLE_EQ(Parse_DegMin("4807,5", deg, min), 48 + 7.038 / 60);
}

TEST(ParseDegMin, SumTooLargeForADoubleFails) {
  double deg = 0, min = 0;
  EXPECT_THROW(Parse_DegMin("179E30612.5E307", deg, min), StepFailed);
  EXPECT_DOUBLE_EQ(deg, 179e306);  // the parts themselves were read
  EXPECT_DOUBLE_EQ(min, 12.5e307);
}
