#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/form1.hpp"
#include "fake/fake_platform.hpp"
#include "gps/receive.hpp"
#include "gps/status.hpp"

using namespace ortlux;

namespace {

const std::vector<std::string> Sentences = {
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
    "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n",
    "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n",
    "$GPGGA,1E999,9E99999,N,-1E308,W,9,99,1.7E308,-99999999999,M,,*00\r\n",
    "$GPVTG,-1E308,T,,M,1.7E308,N,1.7E308,K*00\r\n",
    "$GPGSV,9,9,99999999999999999999999999999999999999,*00\r\n",
};

bool finite_text(const std::string& s) {
  return s.find("inf") == std::string::npos && s.find("nan") == std::string::npos;
}

}  // namespace

// Every sentence cut off at every length, alone in the buffer or with the others
// behind it: the decoders and the panel only ever skip failed steps, and no
// infinity or NaN reaches a caption.
TEST(HostileInput, EveryCutOffSentenceIsDecodedAndShown) {
  fake::FakePlatform p;
  Form1 f(p);
  RunValues rv;
  std::string rest;
  for (const auto& s : Sentences) rest += s;
  for (const auto& s : Sentences) {
    for (size_t n = 6; n <= s.size(); ++n) {
      for (const std::string& behind : {std::string(), rest, std::string("$")}) {
        rv.RxBuffer = "x,M,N," + s.substr(0, n) + behind;
        rv.SentStart = 7;
        rv.SentType = Mid(rv.RxBuffer, 8, 5);
        ASSERT_NO_THROW(Decode_Sentence(f, rv)) << rv.RxBuffer;
        ASSERT_NO_THROW(Show_Status(f, rv)) << rv.RxBuffer;
        for (auto& [name, l] : p.labels) ASSERT_TRUE(finite_text(l->caption())) << name << ": " << l->caption();
      }
    }
  }
}

// The whole loop over hostile text in odd chunks: it ends on "Stop" with nothing escaping.
TEST(HostileInput, LoopOverGarbageEndsOnStop) {
  fake::FakePlatform p;
  Form1 f(p);
  std::string text;
  for (int i = 0; i < 40; ++i)
    for (const auto& s : Sentences) text += s.substr(0, (s.size() * (i + 3)) / 41) + (i % 3 ? "$$" : ",,,");
  for (size_t at = 0, k = 1; at < text.size(); at += k, k = k * 7 % 97 + 1) p.serial_port.chunks.push_back(text.substr(at, k));
  int drained = 0;
  p.serial_port.on_drained = [&] {
    if (++drained > 1000) f.Command4_Click();
  };
  EXPECT_NO_THROW(f.Command1_Click());
  EXPECT_FALSE(f.Receiving);
  for (auto& [name, l] : p.labels) EXPECT_TRUE(finite_text(l->caption())) << name << ": " << l->caption();
}
