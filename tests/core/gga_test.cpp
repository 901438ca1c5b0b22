/*
 * Feeds GGA sentences, whole and damaged, to Decode_GGA and compares what it leaves in RunValues
 * and LiveFix. The decoder mixes searched commas with fixed offsets and may read on into the
 * sentence behind, so a short or missing field shifts later ones instead of being reported.
 * Altitude and the standstill count build on earlier values, so the tests for them decode
 * repeatedly or preset a value.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gps/decode.hpp"

using namespace ortlux;

namespace {

const std::string Example = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
// Follows the GGA sentence as it would in a receive buffer. Some rows take values from it when the
// GGA has too few commas.
const std::string NextVtg = "\r\n$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n";

// Decodes the first sentence of `buffer` whose "$" stands at `start`.
struct Gga {
  // Both live on between calls to decode, so a second sentence meets the altitude and the count
  // left by the first.
  RunValues rv;
  LiveFix fix;
  // label2 is the text the decoded time is compared with. The default equals no time, so the
  // standstill count stays 0. Only the start is set, so SentEnd does not tell the decoder where
  // the sentence stops.
  void decode(const std::string& buffer, int32_t start, const std::string& label2 = "Uhrzeit") {
    rv.RxBuffer = buffer;
    rv.SentStart = start;
    Decode_GGA(rv, fix, label2);
  }
};

// The checksum stays "*47" whatever altitude is put in, so the expected values hold only as long
// as the decoder does not reject a mismatch.
std::string with_altitude(const std::string& alt) {
  return "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9," + alt + ",M,46.9,M,,*47" + NextVtg;
}

}  // namespace

struct PrefixRow {
  const char* name;
  std::string prefix;
};

class GgaExample : public testing::TestWithParam<PrefixRow> {};

TEST_P(GgaExample, DecodesEveryFieldWhateverStandsBeforeTheDollar) {
  Gga g;
  const std::string& prefix = GetParam().prefix;
  // The size of the prefix is the dollar's index from 0, and SentStart counts from 1. Prefixes
  // with commas or a dollar of their own show that the search begins at the start position.
  g.decode(prefix + Example + NextVtg, static_cast<int32_t>(prefix.size()) + 1);
  EXPECT_EQ(g.rv.TimeText, "12:35:19");
  EXPECT_EQ(g.rv.SameTimeCount, 0);
  EXPECT_EQ(g.fix.LatText, "4807.038");
  EXPECT_EQ(g.rv.NSLetter, "N");
  EXPECT_EQ(g.fix.LonText, "01131.000");
  EXPECT_EQ(g.rv.EWLetter, "E");
  EXPECT_EQ(g.rv.FixQuality, Value::Double(1));
  EXPECT_EQ(g.rv.SatsUsed, "08");
  EXPECT_EQ(g.rv.Hdop, Value::Double(0.9));
  EXPECT_EQ(g.rv.Altitude, 273);  // the mean of 1 and 545.4
  EXPECT_EQ(g.rv.AltUnit, "M");
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, GgaExample,
    testing::Values(PrefixRow{"nothing", ""}, PrefixRow{"garbage", "\x1b[2J+ 6: 28 (.....)"},
                    PrefixRow{"rest_of_a_sentence_with_commas_and_letters", "34.4,M,005.5,N,010.2,K*48\r\n"},
                    PrefixRow{"a_whole_sentence", "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the fixed offsets make of fields that are empty, narrower or missing. An
// unset expectation is not checked.
struct ShiftRow {
  // Filled by position; what a row leaves off at the end stays unset and is not compared.
  const char* name;
  std::string buffer;
  std::optional<std::string> time, lat, ns, lon, ew;
  std::optional<double> quality;
  std::optional<std::string> sats;
  std::optional<double> hdop;
  std::optional<int16_t> altitude;
  std::optional<std::string> unit;
};

class GgaShifted : public testing::TestWithParam<ShiftRow> {};

TEST_P(GgaShifted, TakesThePiecesAsTheyCome) {
  const ShiftRow& r = GetParam();
  Gga g;
  // Recognisable old values, so a row can tell a field that was left alone from one set to empty
  // or 0. 7.5 is expected where no usable HDOP is found.
  g.rv.TimeText = "kept";
  g.fix.LatText = "lat kept";
  g.fix.LonText = "lon kept";
  g.rv.Hdop = Value::Double(7.5);
  g.decode(r.buffer, 1);
  if (r.time) { EXPECT_EQ(g.rv.TimeText, *r.time); }
  if (r.lat) { EXPECT_EQ(g.fix.LatText, *r.lat); }
  if (r.ns) { EXPECT_EQ(g.rv.NSLetter, *r.ns); }
  if (r.lon) { EXPECT_EQ(g.fix.LonText, *r.lon); }
  if (r.ew) { EXPECT_EQ(g.rv.EWLetter, *r.ew); }
  if (r.quality) { EXPECT_EQ(g.rv.FixQuality, Value::Double(*r.quality)); }
  if (r.sats) { EXPECT_EQ(g.rv.SatsUsed, *r.sats); }
  if (r.hdop) { EXPECT_EQ(g.rv.Hdop, Value::Double(*r.hdop)); }
  if (r.altitude) { EXPECT_EQ(g.rv.Altitude, *r.altitude); }
  if (r.unit) { EXPECT_EQ(g.rv.AltUnit, *r.unit); }
}

// Time and satellites are taken by width. "1235,4" gives "12:35:,4", and a lone "8" takes its
// comma along as "8,", so the HDOP starts one character late: "1.2" reads as 0.2, while "0.9"
// still reads as 0.9. Latitude and longitude run from comma to comma and stand any width.
INSTANTIATE_TEST_SUITE_P(
    Rows, GgaShifted,
    testing::Values(
        ShiftRow{"no_fix_all_empty", "$GPGGA,,,,,,0,00,,,,,,,*66" + NextVtg, "kept", "", ",", "", "0", 0, ",,", 0,
                 std::nullopt, ","},
        ShiftRow{"no_fix_with_time_and_hdop", "$GPGGA,123519.00,,,,,0,00,99.99,,,,,,*6C" + NextVtg, "12:35:19", "",
                 ",", "", "0", 0, ",9", 0.99, std::nullopt, ","},
        ShiftRow{"time_with_decimals", "$GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47" +
                                           NextVtg,
                 "12:35:19", "4807.038", "N", "01131.000", "E", 1, "08", 0.9, 273, "M"},
        ShiftRow{"time_of_four_characters", "$GPGGA,1235,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47" +
                                                NextVtg,
                 "12:35:,4", "4807.038"},
        ShiftRow{"one_digit_satellites", "$GPGGA,123519,4807.038,N,01131.000,E,1,8,1.2,545.4,M,46.9,M,,*47" + NextVtg,
                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1, "8,", 0.2, 273, "M"},
        ShiftRow{"one_digit_satellites_hdop_below_one",
                 "$GPGGA,123519,4807.038,N,01131.000,E,1,8,0.9,545.4,M,46.9,M,,*47" + NextVtg, std::nullopt,
                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1, "8,", 0.9},
        // The HDOP piece runs to the VTG's first comma and is read up to the "*";
        // the altitude comes from the VTG's course.
        ShiftRow{"ends_behind_hdop_then_vtg", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9*47" + NextVtg,
                 "12:35:19", "4807.038", "N", "01131.000", "E", 1, "08", 0.9, 28, "T"},
        // No comma behind the time: the latitude keeps, and what follows starts at
        // the front of the buffer.
        ShiftRow{"cut_off_inside_the_latitude", "$GPGGA,123519,4807.0", "12:35:19", "lat kept", "$", "PGGA", "1",
                 3, "19", 7.5, 0, "1"},
        ShiftRow{"cut_off_behind_the_type", "$GPGGA", "kept", "lat kept", "$", "lon kept", "$", 0, "GA", 7.5, 1, "$"},
        ShiftRow{"dollar_inside_the_latitude", "$GPGGA,123519,48$7.038,N,01131.000,E,1,08,0.9,545.4,M,,*47" + NextVtg,
                 "12:35:19", "48$7.038", "N", "01131.000", "E", 1, "08", 0.9, 273, "M"},
        ShiftRow{"no_commas_at_all", "$GPGGA 123519 4807.038 N 01131.000 E 1 08 0.9 545.4 M", "kept", "lat kept", "$",
                 "lon kept", "$", 0, "GA", 7.5, 1, "$"},
        ShiftRow{"wide_searched_fields", "$GPGGA,123519.123456789,480700000000.0380000,N,0113100000000.000,E,1,08,"
                                             "0.900000000000000000001,5554444444444444444444,M,*47" + NextVtg,
                 "12:35:19", "480700000000.0380000", "N", "0113100000000.000", "E", 1, "08", 0.9, 1, "M"},
        // The longitude is taken 3 behind the latitude's comma, which here is the
        // comma behind "NN"; everything behind shifts.
        ShiftRow{"two_letter_hemisphere", "$GPGGA,123519,4807.038,NN,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47" + NextVtg,
                 "12:35:19", "4807.038", "N", "", "0", 1, "1.", 0, 0, "1"},
        ShiftRow{"hdop_beyond_double_range", "$GPGGA,123519,4807.038,N,01131.000,E,1,08," + std::string(400, '9') +
                                                 ",545.4,M,46.9,M,,*47" + NextVtg,
                 "12:35:19", "4807.038", "N", "01131.000", "E", 1, "08", 7.5, 273, "M"},
        // Too small for a double: it reads 0, the panel's "no Data".
        ShiftRow{"hdop_below_double_range", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0." + std::string(330, '0') +
                                                "1,545.4,M,46.9,M,,*47" + NextVtg,
                 "12:35:19", "4807.038", "N", "01131.000", "E", 1, "08", 0, 273, "M"},
        ShiftRow{"altitude_with_huge_exponent", with_altitude("1E999"), std::nullopt, std::nullopt, std::nullopt,
                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1, "M"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AltitudeRow {
  const char* name;
  int16_t start;
  std::string field;
  // Its size sets how many times the same sentence is decoded.
  std::vector<int16_t> expected;  // after each GGA sentence
};

class GgaAltitude : public testing::TestWithParam<AltitudeRow> {};

// Each sentence sets the altitude to the mean of the old and the new value, where an old 0 counts
// as 1. From 0 with "-10" that is (1 - 10) / 2 = -4.5, rounded to -4; then (-4 - 10) / 2 = -7.
TEST_P(GgaAltitude, MovesHalfWayWithHalvesToEven) {
  const AltitudeRow& r = GetParam();
  Gga g;
  g.rv.Altitude = r.start;
  std::vector<int16_t> got;
  for (size_t i = 0; i < r.expected.size(); ++i) {
    g.decode(with_altitude(r.field), 1);
    got.push_back(g.rv.Altitude);
  }
  EXPECT_EQ(got, r.expected);
}

// Rounding to even can stop the approach short: from 2 with "3" the mean 2.5 goes back to 2. A
// mean outside 16 bits is dropped: "65534" gives 32767.5, which rounds to 32768, and the 1 that
// stood in for 0 remains. With "70000" and an old 300 the mean 35150 is dropped too, and 300
// stays.
INSTANTIATE_TEST_SUITE_P(
    Series, GgaAltitude,
    testing::Values(AltitudeRow{"steady_545_4", 0, "545.4", {273, 409, 477, 511, 528, 537, 541, 543, 544, 545, 545}},
                    AltitudeRow{"steady_545_settles_at_544", 0, "545",
                                {273, 409, 477, 511, 528, 536, 540, 542, 544, 544, 544}},
                    AltitudeRow{"steady_3_settles_at_2", 0, "3", {2, 2, 2}},
                    AltitudeRow{"steady_minus_10", 0, "-10", {-4, -7, -8, -9, -10, -10}},
                    AltitudeRow{"empty_field_brings_it_to_0", 545, "", {272, 136, 68, 34, 17, 8, 4, 2, 1, 0, 0, 0}},
                    AltitudeRow{"mean_32767_fits", 0, "65533", {32767}},
                    AltitudeRow{"mean_32767_5_overflows_and_leaves_1", 0, "65534", {1, 1}},
                    AltitudeRow{"far_beyond_16_bit", 0, "1000000", {1}},
                    AltitudeRow{"overflow_keeps_a_nonzero_altitude", 300, "70000", {300}},
                    AltitudeRow{"negative_overflow", 0, "-65539", {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The first repeat only counts; the second also replaces the time by "no receive". The count is
// already 1 after the first sentence because the comparison is with label2, not with an earlier
// sentence.
TEST(GgaStandstill, CountsRepeatsOfTheShownTime) {
  Gga g;
  g.decode(Example + NextVtg, 1, "12:35:19");
  EXPECT_EQ(g.rv.SameTimeCount, 1);
  EXPECT_EQ(g.rv.TimeText, "12:35:19");
  g.decode(Example + NextVtg, 1, "12:35:19");
  EXPECT_EQ(g.rv.SameTimeCount, 2);
  EXPECT_EQ(g.rv.TimeText, "no receive");
  // Upper and lower case are distinct.
  g.decode("$GPGGA,ab3519,4807.038,N" + NextVtg, 1, "AB:35:19");
  EXPECT_EQ(g.rv.SameTimeCount, 0);
  EXPECT_EQ(g.rv.TimeText, "ab:35:19");
}

TEST(GgaStandstill, CountAtTheTopOfItsRangeStays) {
  Gga g;
  g.rv.TimeText = "12:00:00";
  // An empty time field leaves TimeText as it was, so it equals label2 and would be counted once
  // more. Adding 1 here would overflow a signed integer, so the count has to stop at the top.
  g.rv.SameTimeCount = INT32_MAX;
  g.decode("$GPGGA,,4807.038,N,01131.000,E,1,08,0.9,545.4,M" + NextVtg, 1, "12:00:00");
  EXPECT_EQ(g.rv.SameTimeCount, INT32_MAX);
  EXPECT_EQ(g.fix.LatText, "4807.038");  // the steps behind are still done
}
