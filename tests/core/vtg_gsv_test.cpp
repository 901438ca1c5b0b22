/*
 * Runs Decode_VTG and Decode_GSV on tables of NMEA sentences and compares what they leave in
 * RunValues and LiveFix with the expected values. Each row gives the buffer text, and the test
 * points SentStart at the sentence's dollar sign before the call. Old values are planted first, so
 * a row can show that a field was left alone. One further VTG test keeps the same RunValues over
 * four sentences to show how the speed carries over.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gps/decode.hpp"

using namespace ortlux;

namespace {

// Placed behind the tested sentence, this supplies further commas and the letters N and M, which a
// search that runs past the sentence end will find.
const std::string NextGga = "\r\n$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n$";
const std::string NextZda = "\r\n$GPZDA,160012.71,11,03,2004,-1,00*7D\r\n$";

// The checksum stays *48 whatever the fields hold, so these rows depend on a decoder that reads
// the fields without comparing it.
std::string vtg(const std::string& course, const std::string& knots, const std::string& kmh) {
  return "$GPVTG," + course + ",T,034.4,M," + knots + ",N," + kmh + ",K*48";
}

}  // namespace

struct VtgRow {
  const char* name;
  Value speed_before;
  std::string prefix, buffer;
  std::optional<int16_t> course;
  std::optional<Value> knots_kmh, kmh;
  Value speed;
};

class VtgRows : public testing::TestWithParam<VtgRow> {};

TEST_P(VtgRows, CourseSpeedFieldsAndSmoothing) {
  const VtgRow& r = GetParam();
  RunValues rv;
  LiveFix fix;
  // None of the sentences gives a course of 77, so finding it afterwards shows that the decoder
  // stored no course.
  fix.Course = 77;
  rv.Speed = r.speed_before;
  rv.RxBuffer = r.prefix + r.buffer;
  // Positions count from 1: with an empty prefix the dollar sign is at 1, behind the 16-character
  // prefix at 17.
  rv.SentStart = static_cast<int32_t>(r.prefix.size()) + 1;
  Decode_VTG(rv, fix);
  if (r.course) { EXPECT_EQ(fix.Course, *r.course); }
  // The kind counts as well as the number, so Int16 10 and Double 10 differ; the double comparison
  // leaves room for rounding in products such as 5.5 * 1.852.
  auto same = [](const Value& got, const Value& want) {
    EXPECT_EQ(got.kind(), want.kind());
    EXPECT_DOUBLE_EQ(got.num(), want.num());
  };
  if (r.knots_kmh) { same(rv.SpeedFromKnots, *r.knots_kmh); }
  if (r.kmh) { same(rv.SpeedKmh, *r.kmh); }
  same(rv.Speed, r.speed);
}

const Value D0 = Value::Double(0);
const Value Empty;

// The expected speeds fit (old + 2 * sample) / 3, rounded to a whole number with halves going to
// the even one. An old speed of 0 is first replaced by the km/h field, so 10.2 gives (10.2 + 20.4)
// / 3 = 10.2 and then 10. The sample is the km/h field, or the knots figure when km/h lies more
// than 1 below it: from 20 with 22.224 and 12, (20 + 44.448) / 3 = 21.48 gives 21. Without usable
// numbers the sample counts as 0, so 3 falls to 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, VtgRows,
    testing::Values(
        VtgRow{"first_sentence_starts_from_kmh", Value::Int16(0), "", vtg("054.7", "005.5", "010.2") + NextGga, 55,
               Value::Double(10.186), Value::Double(10.2), Value::Int16(10)},
        VtgRow{"letters_before_the_dollar_do_not_count", Value::Int16(0), "5,N,7,M,9,K*00\r\n",
               vtg("054.7", "005.5", "010.2") + NextGga, 55, Value::Double(10.186), Value::Double(10.2),
               Value::Int16(10)},
        VtgRow{"kmh_more_than_1_below_knots", Value::Int16(0), "", vtg("054.7", "10.0", "0.0") + NextGga, 55,
               Value::Double(18.52), D0, Value::Int16(12)},
        VtgRow{"knots_sample_from_20", Value::Int16(20), "", vtg("054.7", "12", "12") + NextGga, 55,
               Value::Double(22.224), Value::Double(12), Value::Int16(21)},
        VtgRow{"mean_2_5_goes_to_even_2", Value::Int16(0), "", vtg("054.7", "1.35", "2.5") + NextGga, 55,
               Value::Double(2.5002), Value::Double(2.5), Value::Int16(2)},
        VtgRow{"empty_course_reads_0", Value::Int16(5), "", vtg("", "005.5", "010.2") + NextGga, 0, std::nullopt,
               std::nullopt, Value::Int16(8)},
        VtgRow{"course_359_6_gives_360", Value::Int16(5), "", vtg("359.6", "005.5", "010.2") + NextGga, 360,
               std::nullopt, std::nullopt, Value::Int16(8)},
        VtgRow{"course_0_5_gives_0", Value::Int16(5), "", vtg("0.5", "005.5", "010.2") + NextGga, 0, std::nullopt,
               std::nullopt, Value::Int16(8)},
        VtgRow{"course_1_5_gives_2", Value::Int16(5), "", vtg("1.5", "005.5", "010.2") + NextGga, 2, std::nullopt,
               std::nullopt, Value::Int16(8)},
        VtgRow{"course_beyond_16_bit_keeps", Value::Int16(5), "", vtg("99999", "005.5", "010.2") + NextGga, 77,
               std::nullopt, std::nullopt, Value::Int16(8)},
        VtgRow{"empty_speed_fields_read_0", Value::Int16(0), "", vtg("054.7", "", "") + NextGga, 55, D0, D0,
               Value::Int16(0)},
        // The knots are read behind the "M" of the GGA's altitude unit: 46.9 knots.
        VtgRow{"no_M_reads_behind_a_later_M", Value::Int16(0), "", "$GPVTG,054.7,T,,,005.5,N,010.2,K*48" + NextGga,
               55, Value::Double(46.9 * 1.852), Value::Double(10.2), Value::Int16(61)},
        // The piece then runs from the buffer's second character: the type, read as 0.
        VtgRow{"no_M_anywhere", Value::Int16(0), "", "$GPVTG,054.7,T,,,005.5,N,010.2,K*48" + NextZda, 55, D0,
               Value::Double(10.2), Value::Int16(10)},
        VtgRow{"no_N_anywhere", Value::Int16(0), "", "$GPVTG,054.7,T,034.4,M,005.5,,010.2,K*48" + NextZda, 55,
               Value::Double(10.186), D0, Value::Int16(7)},
        VtgRow{"M_at_the_buffer_end_keeps_knots", Value::Int16(0), "", "$GPVTG,054.7,T,,,005.5,N,010.2,K*48\r\n$GPXXM",
               55, Empty, Value::Double(10.2), Value::Int16(10)},
        VtgRow{"cut_off_inside_the_course", Value::Int16(0), "", "$GPVTG,054", 77, D0, D0, Value::Int16(0)},
        VtgRow{"no_commas_at_all", Value::Int16(3), "", "$GPVTG 054.7 T 034.4 M 005.5 N 010.2 K", 0, Empty, Empty,
               Value::Int16(1)},
        // From 0 the speed is the km/h field; the mean does not fit, so it stays unrounded.
        VtgRow{"mean_beyond_16_bit_keeps_unrounded_kmh", Value::Int16(0), "", vtg("054.7", "1", "40000.5") + NextGga,
               55, std::nullopt, Value::Double(40000.5), Value::Double(40000.5)},
        VtgRow{"mean_beyond_16_bit_keeps_the_old_speed", Value::Int16(30), "", vtg("054.7", "1", "60000") + NextGga,
               55, std::nullopt, Value::Double(60000), Value::Int16(30)},
        VtgRow{"numbers_near_double_range", Value::Int16(0), "", vtg("054.7", "1.7E308", "1.7E308") + NextGga, 55,
               Empty, Value::Double(1.7e308), Value::Double(1.7e308)},
        VtgRow{"numbers_beyond_double_range", Value::Int16(4), "",
               vtg("054.7", std::string(400, '9'), "1E999") + NextGga, 55, Empty, Empty, Value::Int16(1)}),
    [](const auto& info) { return std::string(info.param.name); });

// The rounded speed of one sentence is the start of the next mean: 10.2 gives 10, then (10 + 80) /
// 3 = 30, (30 + 80) / 3 = 36.67 gives 37, and (37 + 80) / 3 = 39.
TEST(VtgSmoothing, SpeedSeriesSettlesTowardsTheSample) {
  RunValues rv;
  LiveFix fix;
  std::vector<int> got;
  std::vector<std::string> buffers = {vtg("054.7", "005.5", "010.2"), vtg("054.7", "21.6", "40.0"),
                                      vtg("054.7", "21.6", "40.0"), vtg("054.7", "21.6", "40.0")};
  for (const auto& b : buffers) {
    rv.RxBuffer = b + NextGga;
    rv.SentStart = 1;
    Decode_VTG(rv, fix);
    got.push_back(static_cast<int>(rv.Speed.num()));
  }
  EXPECT_EQ(got, (std::vector<int>{10, 30, 37, 39}));
  EXPECT_DOUBLE_EQ(rv.SpeedFromKnots.num(), 40.0032);
}

struct GsvRow {
  const char* name;
  std::string prefix, buffer;
  std::string expected;  // SatsInView before the sentence is "07"
};

class GsvRows : public testing::TestWithParam<GsvRow> {};

TEST_P(GsvRows, SatellitesInViewAtTheirFixedPlace) {
  const GsvRow& r = GetParam();
  RunValues rv;
  rv.SatsInView = "07";
  rv.RxBuffer = r.prefix + r.buffer;
  rv.SentStart = static_cast<int32_t>(r.prefix.size()) + 1;
  Decode_GSV(rv);
  EXPECT_EQ(rv.SatsInView, r.expected);
}

// The count is read from the 12th character of the sentence up to the next comma, a place that
// fits one-digit values in the two fields before it. With "10" as the first, the 12th character is
// already a comma, so the result is empty. If the text ends before that place, or no comma
// follows, the old "07" stays.
INSTANTIATE_TEST_SUITE_P(
    Rows, GsvRows,
    testing::Values(
        GsvRow{"one_digit_counts", "", "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74" + NextGga,
               "11"},
        GsvRow{"characters_before_the_dollar", "1,2,3,4,5,6,7,8\r\n", "$GPGSV,3,1,11,03,03,111,00*74" + NextGga, "11"},
        GsvRow{"last_field_runs_to_the_next_comma", "", "$GPGSV,1,1,00*79" + NextGga, "00*79\r\n$GPGGA"},
        GsvRow{"last_field_without_a_comma_behind_keeps", "", "$GPGSV,1,1,00*79\r\n$GPXX", "07"},
        GsvRow{"empty_field", "", "$GPGSV,1,1,,*79" + NextGga, ""},
        GsvRow{"cut_off_before_the_field", "", "$GPGSV,1,1", "07"},
        GsvRow{"two_digit_count_reads_shifted", "", "$GPGSV,10,1,12,03,03,111,00*74" + NextGga, ""}),
    [](const auto& info) { return std::string(info.param.name); });
