#include <gtest/gtest.h>

#include "gps/framing.hpp"
#include "gps/log.hpp"
#include "gps/receive.hpp"
#include "receive_rig.hpp"

using namespace ortlux;
using namespace ortlux::testing;

namespace {

const std::string GGA = Sentence("GPGGA");
const std::string VTG = Sentence("GPVTG");
const std::string GSV = Sentence("GPGSV", 16);

TEST(ReceiveLoop, StartOpensThePortAndStopEndsTheLoopAndClosesIt) {
  Rig r;
  r.f().Text1.setText("3");
  r.f().Track.TrackNewest = 17;
  r.f().Track.TrackCount = 40;
  r.f().MouseFactor = 10;
  r.serial.chunks = {GGA + "$"};
  r.p.post([&] {
    EXPECT_TRUE(r.f().Receiving);
    EXPECT_FALSE(r.button("Command1").visible());
    EXPECT_TRUE(r.button("Command4").visible());
    EXPECT_TRUE(r.serial.isOpen());
    EXPECT_EQ(r.f().Track.TrackNewest, 0);
    EXPECT_EQ(r.f().MouseFactor, 1);
  });
  r.stop_at_empty_read(1);
  r.f().Command1_Click();

  EXPECT_EQ(r.serial.port, 3);
  EXPECT_EQ(r.serial.settings, "4800,N,8,1");
  EXPECT_EQ(r.serial.input_len, 0);
  EXPECT_EQ(r.serial.opens, 1);
  EXPECT_FALSE(r.serial.isOpen());
  EXPECT_FALSE(r.f().Receiving);
  EXPECT_TRUE(r.button("Command1").visible());
  EXPECT_FALSE(r.button("Command4").visible());
  EXPECT_EQ(r.f().Track.TrackCount, 40) << "the track outlives the run";
  EXPECT_TRUE(r.p.messages.empty());
}

// The steps of one pass as they meet the outside: the dispatch, the read, the log
// write, the cut, the status dispatch with the sentence still in the buffer, the drop.
TEST(ReceiveLoop, APassRunsItsStepsInOrder) {
  Rig r;
  TempDir dir;
  r.f().Logging = true;
  r.f().LogPath = dir.file("raw.log");
  ASSERT_TRUE(r.serial.open() == std::nullopt);
  ASSERT_TRUE(Open_Log(r.f()));
  r.f().Receiving = true;

  RunValues rv;
  const std::string chunk = GGA + VTG.substr(0, 10);
  r.serial.chunks = {chunk};
  int dispatch = 0;
  r.p.on_dispatch = [&](int) {
    ++dispatch;
    r.trace += 'D';
    if (dispatch == 1) {
      EXPECT_EQ(r.serial.chunks.size(), 1u) << "the read comes after the first dispatch";
      EXPECT_EQ(rv.RxBuffer, "");
    } else if (dispatch == 2) {
      EXPECT_EQ(read_file(r.f().LogPath), chunk) << "logged before the sentence is shown";
      EXPECT_EQ(rv.SentStart, 1);
      EXPECT_EQ(rv.SentEnd, static_cast<int32_t>(GGA.size()));
      EXPECT_EQ(rv.SentType, "GPGGA");
      EXPECT_EQ(rv.RxBuffer, chunk) << "the sentence leaves the buffer only after it was shown";
      EXPECT_EQ(BufferFill(rv), Round_Even16(chunk.size() / 10.0));
    }
  };
  EXPECT_TRUE(Run_Pass(r.f(), rv, false));
  EXPECT_EQ(r.trace, "DRD");
  EXPECT_EQ(rv.RxBuffer, VTG.substr(0, 10));

  // Nothing arrived and the buffer cannot be framed: the pass only dispatches.
  r.trace.clear();
  EXPECT_FALSE(Run_Pass(r.f(), rv, false));
  EXPECT_EQ(r.trace, "Dr");
  EXPECT_EQ(rv.RxBuffer, VTG.substr(0, 10));
  EXPECT_EQ(read_file(r.f().LogPath), chunk);
}

// Five whole sentences and the start of a sixth in one read: one cut in that pass
// and one in each of the four after it with nothing new; the idle pass that follows
// lets the next one wait.
TEST(ReceiveLoop, ABurstIsCutOnePerPassThenTheLoopMayWait) {
  Rig r;
  r.serial.chunks = {GGA + VTG + GSV + GGA + VTG + "$GPG"};
  r.stop_at_empty_read(6);
  r.f().Command1_Click();
  EXPECT_EQ(r.trace, "DRD" "DrD" "DrD" "DrD" "DrD" "Dr" "Dr");
  EXPECT_EQ(r.p.waits, 1) << "only the pass after the idle one waits";
}

TEST(ReceiveLoop, TheLastSentenceOfABurstWaitsForTheNextDollar) {
  Rig r;
  ASSERT_TRUE(r.serial.open() == std::nullopt);
  r.f().Receiving = true;
  RunValues rv;
  r.serial.chunks = {GGA + VTG, "", "", "$"};
  std::vector<std::string> types;
  for (int i = 0; i < 4; ++i) {
    std::string before = r.trace;
    Run_Pass(r.f(), rv, false);
    if (r.trace.size() - before.size() == 3) types.push_back(rv.SentType);
  }
  EXPECT_EQ(types, (std::vector<std::string>{"GPGGA", "GPVTG"}));
  EXPECT_EQ(r.trace, "DRD" "Dr" "Dr" "DRD");
  EXPECT_EQ(rv.RxBuffer, "$");
}

TEST(ReceiveLoop, StopAtTheFirstDispatchFinishesThePassUnlogged) {
  Rig r;
  TempDir dir;
  r.f().Logging = true;
  r.f().LogPath = dir.file("raw.log");
  const std::string first = GGA + "$GPV";
  const std::string second = VTG.substr(4) + GSV + "$";
  r.serial.chunks = {first, second, "never read"};
  // Dispatches: 1 and 2 in the first pass (it cuts), 3 opens the second.
  r.p.at(3, [&] { r.f().Command4_Click(); });
  r.f().Command1_Click();

  EXPECT_EQ(r.trace, "DRD" "DRD") << "the second pass still reads and cuts";
  EXPECT_EQ(r.serial.chunks.size(), 1u);
  EXPECT_EQ(read_file(r.f().LogPath), first) << "nothing read after Stop is logged";
  EXPECT_FALSE(r.serial.isOpen());
  EXPECT_FALSE(r.f().Receiving);
  EXPECT_NE(r.f().LogFile, nullptr) << "Stop leaves the log open";
}

// A failed step has no effect and the pass goes on, in every pass alike: here a
// full disk under every log write and a failure escaping a handler at a dispatch.
TEST(ReceiveLoop, FailedStepsAreSkippedAndTheLoopGoesOn) {
  Rig r;
  r.f().Logging = true;
  r.f().LogPath = "/dev/full";
  r.serial.chunks = {GGA, VTG, GSV + "$"};
  r.p.at(1, [] { Fail("a handler's step"); });
  r.p.at(3, [] { Fail("a handler's step"); });
  r.stop_at_empty_read(2);
  r.f().Command1_Click();
  EXPECT_EQ(r.trace, "DR" "DRD" "DRD" "DrD" "Dr") << "every sentence was still cut and dropped";
  EXPECT_TRUE(r.p.messages.empty());
  EXPECT_FALSE(r.serial.isOpen());
}

// Hours of text without a "$", or with a lone one, never framed: the buffer stays
// bound at the end of every pass.
TEST(ReceiveLoop, TextThatNeverFramesKeepsTheBufferBound) {
  for (const char* prefix : {"", "$"}) {
    SCOPED_TRACE(std::string("prefix ") + prefix);
    Rig r;
    ASSERT_TRUE(r.serial.open() == std::nullopt);
    r.f().Receiving = true;
    RunValues rv;
    r.serial.chunks.push_back(prefix);
    std::string chunk;
    for (int i = 0; i < 64; ++i) chunk += static_cast<char>(i % 3 == 0 ? '\0' : 'A' + i % 26);
    // 4800 baud is 480 bytes a second: 30000 chunks of 64 are over an hour.
    for (int i = 0; i < 30000; ++i) r.serial.chunks.push_back(chunk);
    size_t longest = 0;
    while (!r.serial.chunks.empty()) {
      Run_Pass(r.f(), rv, false);
      longest = std::max(longest, rv.RxBuffer.size());
    }
    EXPECT_LE(longest, 1005u);
    EXPECT_GE(rv.RxBuffer.size(), 800u);
    EXPECT_EQ(r.p.dispatches, 30001) << "no sentence was ever cut";
  }
}

struct PortCase {
  const char* name;
  std::string text;
  int16_t port;
};

class PortNumber : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortNumber, TextOfText1RoundsHalvesToEven) {
  Rig r;
  r.f().Text1.setText(GetParam().text);
  r.stop_at_empty_read(1);
  r.f().Command1_Click();
  EXPECT_EQ(r.serial.port, GetParam().port);
  EXPECT_EQ(r.serial.opens, 1);
  EXPECT_TRUE(r.p.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(ReceiveLoop, PortNumber,
                         ::testing::Values(PortCase{"whole", "3", 3}, PortCase{"half_down_to_even", "2.5", 2},
                                           PortCase{"half_up_to_even", "3.5", 4},
                                           PortCase{"trailing_letter_ignored", "7x", 7},
                                           PortCase{"leading_blanks", "  12", 12}),
                         [](const auto& info) { return info.param.name; });

struct StartFailure {
  const char* name;
  std::string text1;
  std::optional<SerialError> open_error;
  std::vector<std::string> message_holds;
  int opens;
};

class StartFails : public ::testing::TestWithParam<StartFailure> {};

TEST_P(StartFails, ShowsWhyAndReturnsToTheStoppedState) {
  const StartFailure& c = GetParam();
  Rig r;
  r.f().Text1.setText(c.text1);
  r.serial.open_error = c.open_error;
  r.serial.chunks = {GGA};
  r.f().Command1_Click();

  ASSERT_EQ(r.p.messages.size(), 1u);
  EXPECT_EQ(r.p.messages[0].style, MsgStyle::Critical);
  for (const auto& part : c.message_holds) EXPECT_NE(r.p.messages[0].text.find(part), std::string::npos) << part;
  if (!c.open_error || !c.open_error->permission_denied) {
    EXPECT_EQ(r.p.messages[0].text.find("dialout"), std::string::npos);
  }
  EXPECT_EQ(r.serial.opens, c.opens);
  EXPECT_FALSE(r.serial.isOpen());
  EXPECT_EQ(r.serial.reads, 0) << "no loop runs";
  EXPECT_FALSE(r.f().Receiving);
  EXPECT_TRUE(r.button("Command1").visible());
  EXPECT_FALSE(r.button("Command4").visible());
}

INSTANTIATE_TEST_SUITE_P(
    ReceiveLoop, StartFails,
    ::testing::Values(
        StartFailure{"number_out_of_range", "99999", std::nullopt, {"COM99999", "außerhalb"}, 0},
        StartFailure{"word_reads_port_0", "eins", std::nullopt, {"COM0", "keine Schnittstelle"}, 0},
        StartFailure{"negative_number", "-2", std::nullopt, {"COM-2"}, 0},
        StartFailure{"no_device", "4", SerialError{"/dev/ttyS3", "Gerät nicht vorhanden", false},
                     {"COM4", "/dev/ttyS3", "Gerät nicht vorhanden"}, 1},
        StartFailure{"permission_denied", "1", SerialError{"/dev/ttyS0", "Zugriff verweigert", true},
                     {"COM1", "/dev/ttyS0", "Zugriff verweigert", "dialout"}, 1}),
    [](const auto& info) { return info.param.name; });

TEST(ReceiveLoop, StartWithALogThatCannotBeOpenedDoesNotReceive) {
  Rig r;
  TempDir dir;
  r.f().Logging = true;
  r.f().LogPath = dir.file("no such folder/raw.log");
  r.serial.chunks = {GGA};
  r.f().Command1_Click();

  ASSERT_EQ(r.p.messages.size(), 1u);
  EXPECT_EQ(r.p.messages[0].style, MsgStyle::Critical);
  EXPECT_NE(r.p.messages[0].text.find(r.f().LogPath), std::string::npos);
  EXPECT_NE(r.p.messages[0].text.find("COM1"), std::string::npos);
  EXPECT_EQ(r.serial.opens, 1);
  EXPECT_EQ(r.serial.closes, 1);
  EXPECT_FALSE(r.serial.isOpen());
  EXPECT_EQ(r.serial.reads, 0);
  EXPECT_FALSE(r.f().Receiving);
  EXPECT_TRUE(r.button("Command1").visible());
  EXPECT_TRUE(r.f().Logging) << "the user's choice stays";
}

// "Stop" and a second "Start" at a dispatch point of the first run: the nested run
// has its own buffer and port number, closes and reopens the port and closes it at
// its end; the first run then finishes its pass without reading and ends.
TEST(ReceiveLoop, ANestedStartRunsWithItsOwnValues) {
  Rig r;
  r.f().Text1.setText("3");
  const std::string front = GGA.substr(0, 40);
  // Alone it is too short to be framed; behind the first run's 40 characters it would cut.
  const std::string rest = GGA.substr(40) + "$GPVTG";
  r.serial.chunks = {front, rest, "nested last", "never read"};
  r.p.at(2, [&] {
    r.f().Command4_Click();
    r.f().Text1.setText("5");
    r.f().MouseFactor = 10;
    r.f().Command1_Click();
    EXPECT_EQ(r.f().MouseFactor, 1);
    EXPECT_FALSE(r.serial.isOpen()) << "the nested run closes the port at its end";
  });
  r.p.at(4, [&] { r.f().Command4_Click(); });
  r.f().Command1_Click();

  EXPECT_EQ(r.trace, "DR" "D" "DR" "DR") << "no cut: the nested run's buffer began empty";
  EXPECT_EQ(r.serial.port, 5);
  EXPECT_EQ(r.serial.opens, 2);
  EXPECT_EQ(r.serial.closes, 2) << "the first run's own close found the port closed and was skipped";
  EXPECT_EQ(r.serial.chunks, std::deque<std::string>{"never read"}) << "the first run read no more";
  EXPECT_FALSE(r.serial.isOpen());
  EXPECT_FALSE(r.f().Receiving);
  EXPECT_TRUE(r.button("Command1").visible());
  EXPECT_TRUE(r.p.messages.empty());
}

TEST(ReceiveLoop, ALostReceiverEndsTheRunWithAMessage) {
  Rig r;
  TempDir dir;
  r.f().Logging = true;
  r.f().LogPath = dir.file("raw.log");
  const std::string last = VTG + "$";
  r.serial.chunks = {GGA, last, "never read"};
  r.serial.lost_at_read = 2;
  r.f().Command1_Click();

  EXPECT_EQ(r.trace, "DR" "DRD") << "the pass with the last bytes is finished";
  EXPECT_EQ(read_file(r.f().LogPath), GGA + last) << "each byte logged once";
  EXPECT_EQ(r.serial.reads, 2);
  EXPECT_FALSE(r.serial.isOpen());
  EXPECT_FALSE(r.f().Receiving);
  EXPECT_TRUE(r.button("Command1").visible());
  EXPECT_FALSE(r.button("Command4").visible());
  ASSERT_EQ(r.p.messages.size(), 1u);
  EXPECT_EQ(r.p.messages[0].style, MsgStyle::Critical);
  EXPECT_NE(r.p.messages[0].text.find("Verbindung"), std::string::npos);
}

TEST(ReceiveLoop, ASecondStartBeginsWithAnEmptyBuffer) {
  Rig r;
  r.serial.chunks = {GSV.substr(0, 60)};
  r.stop_at_empty_read(1);
  r.f().Command1_Click();
  // Behind the first run's 60 characters this would cut; alone it is too short.
  r.serial.chunks = {GSV.substr(60) + "$"};
  r.stop_at_empty_read(1);
  r.trace.clear();
  r.f().Command1_Click();
  EXPECT_EQ(r.trace, "DR" "Dr");
}

}  // namespace
