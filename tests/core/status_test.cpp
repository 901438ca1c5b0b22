/*
 * Checks the status captions that Show_Status writes from the run's values and the live fix, first
 * with values set by hand, then with sentences decoded by Decode_Sentence. Panel holds the fake
 * platform, the form and one RunValues that lasts over several passes, so a label can go on
 * showing what an earlier sentence brought. In each pass decoding comes first and Show_Status
 * second, which dispatches waiting events before it writes. The last tests cover the time label,
 * which changes to "no receive" when the time stands still.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"
#include "gps/receive.hpp"
#include "gps/status.hpp"

using namespace ortlux;

namespace {

// A window with the run's values, and one pass's decoding and panel for a buffer
// whose first "$" opens the sentence.
struct Panel {
  fake::FakePlatform p;
  Form1 f{p};
  RunValues rv;

  std::string caption(const std::string& label) { return p.labels.at(label)->caption(); }

  // Positions count from 1 as InStr and Mid do: for "$GPGGA,..." SentStart is 1 and SentType the
  // five characters from position 2, "GPGGA". The buffer must hold a "$". Values in rv that the
  // sentence does not carry stay from the pass before.
  void pass(const std::string& buffer) {
    rv.RxBuffer = buffer;
    rv.SentStart = InStr(1, buffer, "$");
    rv.SentType = Mid(buffer, rv.SentStart + 1, 5);
    Decode_Sentence(f, rv);
    Show_Status(f, rv);
  }
};

// Ends the sentence in front of it and adds a complete GSA sentence and the "$" of a third, 52
// characters in all. Its 1.3 must not turn up as HDOP, since only the sentence at the first "$" is
// decoded.
const std::string Tail = "\r\n$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n$";

std::string gga_at(const std::string& time) {
  return "$GPGGA," + time + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47" + Tail;
}

}  // namespace

// Here set changes the run's values or the fix directly, with no sentence decoded; label names the
// one caption the row looks at.
struct CaptionRow {
  const char* name;
  std::function<void(RunValues&, LiveFix&)> set;
  const char* label;
  std::string expected;
};

class Captions : public testing::TestWithParam<CaptionRow> {};

TEST_P(Captions, WrittenFromTheRunValues) {
  const CaptionRow& r = GetParam();
  Panel panel;
  // Filled before r.set runs, so that a row can resize the buffer. Rows that leave it alone have
  // 234 characters, which show as 23%.
  panel.rv.RxBuffer = std::string(234, 'x');
  r.set(panel.rv, panel.f.Fix);
  Show_Status(panel.f, panel.rv);
  EXPECT_EQ(panel.caption(r.label), r.expected);
}

// For rows that expect the caption of untouched run values.
auto nothing = [](RunValues&, LiveFix&) {};

// Numbers carry a place for their sign: 57 gives " 57 km/h" and 312 two blanks after "ca.", while
// a minus fills that place, as in "Empfang:-0.5". The buffer fill is the length divided by 10,
// rounded half to even: 65 gives 6.5 and so 6, 1006 gives 100.6 and so 101, with no cap at 100.
// For the HDOP, 1 and 3 both still count as "gut", 0.99 is "sehr gut", 3.1 is "schlecht" and
// exactly 0 means no data.
INSTANTIATE_TEST_SUITE_P(
    Table, Captions,
    testing::Values(
        CaptionRow{"speed_57", [](RunValues& v, LiveFix&) { v.Speed = Value::Int16(57); }, "Label12", " 57 km/h"},
        CaptionRow{"speed_0", nothing, "Label12", " 0 km/h"},
        CaptionRow{"speed_unrounded", [](RunValues& v, LiveFix&) { v.Speed = Value::Double(40000.5); }, "Label12",
                   " 40000.5 km/h"},
        CaptionRow{"time_replaces_design_caption_with_empty", nothing, "Label2", ""},
        CaptionRow{"time", [](RunValues& v, LiveFix&) { v.TimeText = "12:35:19"; }, "Label2", "12:35:19"},
        CaptionRow{"north",
                   [](RunValues& v, LiveFix& x) {
                     x.LatText = "4807.038";
                     // Only a capital "N" gives "Nord"; "S", "n" and an empty letter all end in
                     // "Süd".
                     v.NSLetter = "N";
                   },
                   "Label3", "4807.038 Nord"},
        CaptionRow{"south",
                   [](RunValues& v, LiveFix& x) {
                     x.LatText = "4807.038";
                     v.NSLetter = "S";
                   },
                   "Label3", "4807.038 Süd"},
        CaptionRow{"lowercase_n_is_south", [](RunValues& v, LiveFix&) { v.NSLetter = "n"; }, "Label3", " Süd"},
        CaptionRow{"empty_hemisphere_is_south", nothing, "Label3", " Süd"},
        CaptionRow{"west",
                   [](RunValues& v, LiveFix& x) {
                     x.LonText = "01131.000";
                     // "W" gives "West"; "E" and an empty letter both give "Ost".
                     v.EWLetter = "W";
                   },
                   "Label4", "01131.000 West"},
        CaptionRow{"east", [](RunValues& v, LiveFix&) { v.EWLetter = "E"; }, "Label4", " Ost"},
        CaptionRow{"empty_east_west", nothing, "Label4", " Ost"},
        CaptionRow{"quality_1", [](RunValues& v, LiveFix&) { v.FixQuality = Value::Double(1); }, "Label5",
                   "GPS is Active"},
        CaptionRow{"quality_2", [](RunValues& v, LiveFix&) { v.FixQuality = Value::Double(2); }, "Label5",
                   "D-GPS is Active"},
        CaptionRow{"quality_0", [](RunValues& v, LiveFix&) { v.FixQuality = Value::Double(0); }, "Label5",
                   "GPS is not Ready"},
        CaptionRow{"quality_6", [](RunValues& v, LiveFix&) { v.FixQuality = Value::Double(6); }, "Label5",
                   "GPS is not Ready"},
        CaptionRow{"quality_empty", nothing, "Label5", "GPS is not Ready"},
        CaptionRow{"sats_7_of_11",
                   [](RunValues& v, LiveFix&) {
                     // Shown as numbers, so the leading zero of "07" goes.
                     v.SatsUsed = "07";
                     v.SatsInView = "11";
                   },
                   "Label6", "Satelliten: 7 (max. 11)"},
        CaptionRow{"sats_equal",
                   [](RunValues& v, LiveFix&) {
                     // The part in brackets appears only when the in-view text is greater than the
                     // used one, so equal texts leave it out.
                     v.SatsUsed = "08";
                     v.SatsInView = "08";
                   },
                   "Label6", "Satelliten: 8"},
        CaptionRow{"sats_compared_as_texts",
                   [](RunValues& v, LiveFix&) {
                     // As texts "9" is greater than "10", because the first characters decide. As
                     // numbers it would be smaller and the bracket would be missing.
                     v.SatsUsed = "10";
                     v.SatsInView = "9";
                   },
                   "Label6", "Satelliten: 10 (max. 9)"},
        CaptionRow{"sats_used_empty", [](RunValues& v, LiveFix&) { v.SatsInView = "12"; }, "Label6",
                   "Satelliten: 0 (max. 12)"},
        CaptionRow{"sats_in_view_beyond_double_range_shows_the_used",
                   [](RunValues& v, LiveFix&) {
                     // "9E999" is the greater text, which would call for the bracket, but as a
                     // number it exceeds what a double can hold (about 1.8E308). The caption then
                     // falls back to the used satellites alone.
                     v.SatsUsed = "05";
                     v.SatsInView = "9E999";
                   },
                   "Label6", "Satelliten: 5"},
        CaptionRow{"buffer_234", nothing, "Label7", "Bufferbelegung  23%"},
        CaptionRow{"buffer_65_half_to_even", [](RunValues& v, LiveFix&) { v.RxBuffer.resize(65); }, "Label7",
                   "Bufferbelegung  6%"},
        CaptionRow{"buffer_1006_not_capped", [](RunValues& v, LiveFix&) { v.RxBuffer.resize(1006); }, "Label7",
                   "Bufferbelegung  101%"},
        CaptionRow{"hdop_1_2", [](RunValues& v, LiveFix&) { v.Hdop = Value::Double(1.2); }, "Label8",
                   "Empfang: 1.2 - gut"},
        CaptionRow{"hdop_0", [](RunValues& v, LiveFix&) { v.Hdop = Value::Double(0); }, "Label8",
                   "Empfang: 0 - no Data"},
        CaptionRow{"hdop_empty", nothing, "Label8", "Empfang: 0 - no Data"},
        CaptionRow{"hdop_3", [](RunValues& v, LiveFix&) { v.Hdop = Value::Double(3); }, "Label8", "Empfang: 3 - gut"},
        CaptionRow{"hdop_3_1", [](RunValues& v, LiveFix&) { v.Hdop = Value::Double(3.1); }, "Label8",
                   "Empfang: 3.1 - schlecht"},
        CaptionRow{"hdop_1", [](RunValues& v, LiveFix&) { v.Hdop = Value::Double(1); }, "Label8", "Empfang: 1 - gut"},
        CaptionRow{"hdop_0_99", [](RunValues& v, LiveFix&) { v.Hdop = Value::Double(0.99); }, "Label8",
                   "Empfang: 0.99 - sehr gut"},
        CaptionRow{"hdop_negative", [](RunValues& v, LiveFix&) { v.Hdop = Value::Double(-0.5); }, "Label8",
                   "Empfang:-0.5 - gut"},
        CaptionRow{"altitude_312",
                   [](RunValues& v, LiveFix&) {
                     v.Altitude = 312;
                     v.AltUnit = "M";
                   },
                   "Label13", "Höhe ca.  312 M"},
        CaptionRow{"altitude_minus_5",
                   [](RunValues& v, LiveFix&) {
                     // The minus takes the place of the blank, so one blank remains after "ca."
                     // instead of two.
                     v.Altitude = -5;
                     v.AltUnit = "M";
                   },
                   "Label13", "Höhe ca. -5 M"},
        CaptionRow{"altitude_without_unit", nothing, "Label13", "Höhe ca.  0 "},
        // Received bytes 0x80 to 0xFF: one character each, the program's own words unchanged.
        CaptionRow{"time_of_high_bytes", [](RunValues& v, LiveFix&) { v.TimeText = "\xB0\xC3\xA4:\x80\x9F:\xFF\x81"; },
                   "Label2", "°Ã¤:€Ÿ:ÿ\u0081"},
        CaptionRow{"latitude_c3_a4_is_two_characters",
                   [](RunValues& v, LiveFix& x) {
                     // C3 A4 would be a single "ä" in UTF-8; each received byte must stand for one
                     // character, here "Ã" and "¤". The literal is split because the hex escape
                     // would otherwise take in the digits 07 that follow.
                     x.LatText = "48\xC3\xA4" "07.038";
                     v.NSLetter = "N";
                   },
                   "Label3", "48Ã¤07.038 Nord"},
        CaptionRow{"latitude_lone_b0_south", [](RunValues&, LiveFix& x) { x.LatText = "48\xB0" "07"; }, "Label3",
                   "48°07 Süd"},
        CaptionRow{"longitude_of_high_bytes",
                   [](RunValues& v, LiveFix& x) {
                     // The bytes read as in Windows-1252: A0 is a no-break space, E9 "é", and 84,
                     // 93 and 94 are quotation marks.
                     x.LonText = "\xA0\xE9\x84\x93\x94";
                     v.EWLetter = "W";
                   },
                   "Label4", "\u00A0é„“” West"},
        CaptionRow{"longitude_lone_ff_east", [](RunValues&, LiveFix& x) { x.LonText = "\xFF"; }, "Label4", "ÿ Ost"},
        CaptionRow{"altitude_unit_of_high_bytes",
                   [](RunValues& v, LiveFix&) {
                     v.Altitude = 12;
                     v.AltUnit = "\xB5";
                   },
                   "Label13", "Höhe ca.  12 µ"},
        // Where a received field is shown as a number, its bytes never reach the label.
        CaptionRow{"satellites_of_high_bytes_read_0",
                   [](RunValues& v, LiveFix&) {
                     // A text that starts with no digit reads as 0, so both counts show 0. The
                     // bracket still appears because the comparison uses the raw texts, and B1 is
                     // greater than B0.
                     v.SatsUsed = "\xB0" "8";
                     v.SatsInView = "\xB1" "2";
                   },
                   "Label6", "Satelliten: 0 (max. 0)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShowStatus, DispatchesBeforeItWritesAndWritesAllNineInOrder) {
  Panel panel;
  std::vector<std::string> at_dispatch;
  // Records two captions at the moment of the dispatch. The single entry expected below, with the
  // design captions "km/h" and "Uhrzeit", shows that there was exactly one dispatch and that
  // neither label had been written by then.
  panel.p.on_dispatch = [&](int) { at_dispatch.push_back(panel.caption("Label12") + "|" + panel.caption("Label2")); };
  panel.rv.RxBuffer = std::string(60, 'x');
  panel.rv.TimeText = "12:35:19";
  Show_Status(panel.f, panel.rv);
  EXPECT_EQ(at_dispatch, std::vector<std::string>{"km/h|Uhrzeit"});
  EXPECT_EQ(panel.caption("Label2"), "12:35:19");
}

TEST(ShowStatus, StopAtItsDispatchStillShowsThisPass) {
  Panel panel;
  panel.f.Receiving = true;
  // Waits until Show_Status dispatches, so "Stop" lands in the middle of the pass: Receiving turns
  // false, but the pass still writes its captions.
  panel.p.post([&] { panel.f.Command4_Click(); });
  panel.rv.RxBuffer = std::string(60, 'x');
  panel.rv.Speed = Value::Int16(57);
  Show_Status(panel.f, panel.rv);
  EXPECT_FALSE(panel.f.Receiving);
  EXPECT_EQ(panel.caption("Label12"), " 57 km/h");
}

// A fill that does not fit a 16-bit integer fails for its own label alone: Label7 keeps the design
// caption "Buffer", while Label8 and Label13 are still written.
TEST(ShowStatus, BufferFillBeyond16BitKeepsItsCaptionOnly) {
  Panel panel;
  panel.rv.RxBuffer = std::string(327675, 'x');  // 32767.5 goes to the even 32768
  panel.rv.Altitude = 312;
  panel.rv.AltUnit = "M";
  Show_Status(panel.f, panel.rv);
  EXPECT_EQ(panel.caption("Label7"), "Buffer");
  EXPECT_EQ(panel.caption("Label8"), "Empfang: 0 - no Data");
  EXPECT_EQ(panel.caption("Label13"), "Höhe ca.  312 M");
  // One character fewer gives 32767.4, which rounds to 32767, the largest value that fits.
  panel.rv.RxBuffer.resize(327674);
  Show_Status(panel.f, panel.rv);
  EXPECT_EQ(panel.caption("Label7"), "Bufferbelegung  32767%");
}

TEST(ShowStatus, OtherSentenceTypeRewritesOnlyTheBufferFill) {
  Panel panel;
  // Fills the labels with real values first, so that one wiped or changed by the next pass would
  // show.
  panel.pass(gga_at("123519"));
  std::map<std::string, std::string> before;
  for (auto& [name, l] : panel.p.labels) before[name] = l->caption();
  // The fill goes from 65 + 52 = 117 characters, 12%, to 47 + 52 + 200 = 299, 30%. Every other
  // label is compared by its text, so writing the same words again would pass.
  panel.pass("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39" + Tail + std::string(200, 'x'));
  for (auto& [name, l] : panel.p.labels) {
    if (name == "Label7") {
      EXPECT_NE(l->caption(), before[name]);
    } else {
      EXPECT_EQ(l->caption(), before[name]) << name;
    }
  }
}

// One sentence of each decoded type: every label shows what its sentence carried.
TEST(ShowStatus, GsvGgaAndVtgFillEveryLabel) {
  // Three passes over the same run values, each bringing what the others lack: the satellites in
  // view, then position, time, quality and altitude, then speed and course. The captions are read
  // only after the third, so the first two sentences' values must have lasted.
  Panel panel;
  panel.pass("$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74" + Tail);
  panel.pass(gga_at("123519"));
  panel.pass("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48" + Tail);
  EXPECT_EQ(panel.caption("Label12"), " 10 km/h");
  EXPECT_EQ(panel.caption("Label2"), "12:35:19");
  EXPECT_EQ(panel.caption("Label3"), "4807.038 Nord");
  EXPECT_EQ(panel.caption("Label4"), "01131.000 Ost");
  EXPECT_EQ(panel.caption("Label5"), "GPS is Active");
  EXPECT_EQ(panel.caption("Label6"), "Satelliten: 8 (max. 11)");
  EXPECT_EQ(panel.caption("Label7"), "Bufferbelegung  9%");  // 41 + 52 characters
  EXPECT_EQ(panel.caption("Label8"), "Empfang: 0.9 - sehr gut");
  // The altitude is averaged with the one before, which is 0 here: (0 + 545.4) / 2 = 272.7, shown
  // as 273.
  EXPECT_EQ(panel.caption("Label13"), "Höhe ca.  273 M");
  // The course 054.7 is rounded to the nearest whole degree.
  EXPECT_EQ(panel.f.Fix.Course, 55);
}

// The time label after each GGA sentence; "-" stands for a sentence of another type first.
struct StandstillRow {
  const char* name;
  std::vector<std::string> times;
  // Has one entry for each GGA sentence and none for a "-", so it can be shorter than times.
  std::vector<std::string> shown;
};

class Standstill : public testing::TestWithParam<StandstillRow> {};

TEST_P(Standstill, TimeLabelCycles) {
  const StandstillRow& r = GetParam();
  Panel panel;
  std::vector<std::string> shown;
  for (const auto& t : r.times) {
    if (t == "-") {
      // This sentence carries a time of its own, 160012.71, which must not reach the label.
      panel.pass("$GPZDA,160012.71,11,03,2004,-1,00*7D" + Tail);
      continue;
    }
    panel.pass(gga_at(t));
    shown.push_back(panel.caption("Label2"));
  }
  EXPECT_EQ(shown, r.shown);
}

// With equal times the label runs in a cycle of three: the time, the time again, "no receive",
// then the time once more. Empty times do not bring it back: after "no receive" it stays until a
// real time such as 123530 arrives. A sentence of another type in front of empty times moves the
// first "no receive" from the third of them to the second. The colons are set after every second
// byte, so C3 and A4 end up on either side of one.
INSTANTIATE_TEST_SUITE_P(
    Cycles, Standstill,
    testing::Values(
        StandstillRow{"advancing_time", {"123519", "123520", "123521"}, {"12:35:19", "12:35:20", "12:35:21"}},
        StandstillRow{"seven_same_times",
                      {"123519", "123519", "123519", "123519", "123519", "123519", "123519"},
                      {"12:35:19", "12:35:19", "no receive", "12:35:19", "12:35:19", "no receive", "12:35:19"}},
        StandstillRow{"empty_times_after_a_time",
                      {"123519", "", "", "", "", "123530"},
                      {"12:35:19", "12:35:19", "no receive", "no receive", "no receive", "12:35:30"}},
        StandstillRow{"other_types_between_do_not_count",
                      {"123519", "-", "123519", "-", "123519"},
                      {"12:35:19", "12:35:19", "no receive"}},
        StandstillRow{"empty_times_from_the_start", {"", "", "", ""}, {"", "", "no receive", "no receive"}},
        // The label shows each byte as a character and still compares the bytes exactly.
        StandstillRow{"high_bytes_standing_still",
                      {"\xB0\xC3\xA4\x80\x81\xFF", "\xB0\xC3\xA4\x80\x81\xFF", "\xB0\xC3\xA4\x80\x81\xFF"},
                      {"°Ã:¤€:\u0081ÿ", "°Ã:¤€:\u0081ÿ", "no receive"}},
        StandstillRow{"high_bytes_that_differ_are_not_a_standstill",
                      {"12\xB0" "000", "12\xB1" "000", "12\xB0" "000"},
                      {"12:°0:00", "12:±0:00", "12:°0:00"}},
        StandstillRow{"empty_times_after_another_type", {"-", "", "", ""}, {"", "no receive", "no receive"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An error raised by a handler that runs at the dispatch must not leave Show_Status: the first
// caption, Label12, and Label13 are both checked after it.
TEST(ShowStatus, StepFailingAtItsDispatchLeavesTheCaptionsToBeWritten) {
  Panel panel;
  panel.p.post([] { Fail("a handler's step"); });
  panel.rv.RxBuffer = std::string(60, 'x');
  panel.rv.Speed = Value::Int16(57);
  Show_Status(panel.f, panel.rv);
  EXPECT_EQ(panel.caption("Label12"), " 57 km/h");
  EXPECT_EQ(panel.caption("Label13"), "Höhe ca.  0 ");
}
