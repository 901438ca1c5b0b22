/*
 * Checks how received text is cut into sentences and kept from growing. Cut_Sentence looks for a
 * sentence in RxBuffer and notes its place and type in the same RunValues; Drop_Sentence works
 * from those notes, so it follows a successful cut, and it also trims what remains. Positions
 * count from 1.
 */
#include "gps/framing.hpp"

#include <gtest/gtest.h>

#include "receive_rig.hpp"

using namespace ortlux;
using ortlux::testing::Sentence;

namespace {

RunValues With_Buffer(std::string buffer) {
  RunValues rv;
  rv.RxBuffer = std::move(buffer);
  return rv;
}

struct CutCase {
  const char* name;
  std::string buffer;
  bool cut;
  // The end is the position of the next dollar minus 1, so a missing one gives 0 - 1 = -1. Buffers
  // of up to 50 characters are not searched, and both stay 0.
  int32_t start, end;
  std::string type;
};

std::string Pad(std::string s, size_t to, char c = 'x') {
  s.resize(to, c);
  return s;
}

class CutSentence : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutSentence, FindsTheSentenceAndItsType) {
  const CutCase& c = GetParam();
  RunValues rv = With_Buffer(c.buffer);
  // Preset so that a failed cut can be seen to leave the type alone.
  rv.SentType = "old";
  EXPECT_EQ(Cut_Sentence(rv), c.cut);
  EXPECT_EQ(rv.SentStart, c.start);
  EXPECT_EQ(rv.SentEnd, c.end);
  EXPECT_EQ(rv.SentType, c.cut ? c.type : "old");
  EXPECT_EQ(rv.RxBuffer, c.buffer) << "cutting leaves the buffer as it is";
}

// A whole sentence of 49 characters and the "$" of the next: 50 in all.
const std::string Fifty = Pad("$GPGGA,1", 49) + "$";

// The next dollar is searched from two places behind the first: "$$GPGGA" and 50 letters pass over
// the one at 2 and end at 57, before the one at 58. The type is the five characters behind the
// first dollar, even across the sentence's end.
INSTANTIATE_TEST_SUITE_P(
    Framing, CutSentence,
    ::testing::Values(
        CutCase{"fifty_characters_are_not_framed", Fifty, false, 0, 0, ""},
        CutCase{"one_more_character_cuts", Fifty + "G", true, 1, 49, "GPGGA"},
        CutCase{"no_dollar_at_all", std::string(60, 'a'), false, 0, -1, ""},
        CutCase{"one_dollar_only", "$" + std::string(60, 'a'), false, 1, -1, ""},
        CutCase{"characters_before_the_first_dollar", "abc" + Pad("$GPVTG", 50) + "$GP", true, 4, 53, "GPVTG"},
        CutCase{"two_dollars_in_a_row_run_to_the_next", "$$GPGGA" + std::string(50, 'a') + "$x", true, 1, 57,
                "$GPGG"},
        CutCase{"two_dollars_in_a_row_and_no_third", "$$" + std::string(60, 'a'), false, 1, -1, ""},
        CutCase{"type_is_short_at_the_end_of_the_buffer", std::string(55, 'a') + "$G$", true, 56, 57, "G$"},
        CutCase{"type_is_read_past_the_end_of_a_short_sentence", std::string(50, 'a') + "$GP$GGA", true, 51, 53,
                "GP$GG"}),
    [](const auto& info) { return info.param.name; });

TEST(Framing, DropLeavesTheBufferAtTheEndingDollar) {
  std::string front = "tail of an earlier one\r\n";
  RunValues rv = With_Buffer(front + Sentence("GPGGA") + Sentence("GPVTG") + "$GPG");
  ASSERT_TRUE(Cut_Sentence(rv));
  Drop_Sentence(rv);
  EXPECT_EQ(rv.RxBuffer, Sentence("GPVTG") + "$GPG");
}

struct TrimCase {
  const char* name;
  size_t length;
  size_t after;
  // A tenth of the length, rounded with halves to even: 65 gives 6, 75 gives 8, 1005 gives 100 and
  // 1006 gives 101, the first value that trims.
  int16_t fill;
};

class TrimBuffer : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimBuffer, KeepsTheLast800FromRoundedFill101On) {
  const TrimCase& c = GetParam();
  std::string buffer;
  // Running letters make a piece from the wrong place differ even when its length is right.
  for (size_t i = 0; i < c.length; ++i) buffer += static_cast<char>('a' + i % 26);
  RunValues rv = With_Buffer(buffer);
  EXPECT_EQ(BufferFill(rv), c.fill);
  Trim_Buffer(rv);
  EXPECT_EQ(rv.RxBuffer, buffer.substr(c.length - c.after));
}

INSTANTIATE_TEST_SUITE_P(Framing, TrimBuffer,
                         ::testing::Values(TrimCase{"empty", 0, 0, 0}, TrimCase{"fill_55", 55, 55, 6},
                                           TrimCase{"fill_65_half_to_even", 65, 65, 6},
                                           TrimCase{"fill_75_half_to_even", 75, 75, 8},
                                           TrimCase{"fill_1005_stays_whole", 1005, 1005, 100},
                                           TrimCase{"fill_1006_trims", 1006, 800, 101}),
                         [](const auto& info) { return info.param.name; });

// A tenth of this length is about 104858, more than an int16_t holds, and trimming must still
// work.
TEST(Framing, AMegabyteAtOnceTrimsTo800) {
  RunValues rv = With_Buffer(std::string(1 << 20, '\xFF') + "tail");
  Trim_Buffer(rv);
  EXPECT_EQ(rv.RxBuffer.size(), 800u);
  EXPECT_EQ(rv.RxBuffer.substr(796), "tail");
}

TEST(Framing, DropTrimsWhatIsLeft) {
  // 1006 characters remain behind the sentence: the drop trims them to 800.
  std::string rest = "$" + std::string(1005, 'b');
  // The limit applies to what is left after the cut, not to the whole buffer. Of 1006 characters
  // the first 206 go, the leading dollar among them.
  RunValues rv = With_Buffer(Sentence("GPGGA") + rest);
  ASSERT_TRUE(Cut_Sentence(rv));
  Drop_Sentence(rv);
  EXPECT_EQ(rv.RxBuffer, rest.substr(206));

  // 1005 remain: kept whole.
  rest.pop_back();
  rv = With_Buffer(Sentence("GPGGA") + rest);
  ASSERT_TRUE(Cut_Sentence(rv));
  Drop_Sentence(rv);
  EXPECT_EQ(rv.RxBuffer, rest);
}

}  // namespace
