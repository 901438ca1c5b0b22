#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/qt/qt_platform.hpp"

using namespace ortlux;
using namespace std::chrono_literals;

namespace {

qint64 ms_taken_by(const std::function<void()>& fn) {
  QElapsedTimer t;
  t.start();
  fn();
  return t.elapsed();
}

TEST(DoEvents, RunsEveryPendingEventWithHandlersNestedToTheirEnd) {
  QtPlatform p("./");
  std::vector<std::string> order;
  QObject ctx;
  QTimer::singleShot(0, &ctx, [&] {
    order.push_back("outer begins");
    QTimer::singleShot(0, &ctx, [&] { order.push_back("nested"); });
    p.DoEvents();
    order.push_back("outer ends");
  });
  QTimer::singleShot(0, &ctx, [&] { order.push_back("second"); });
  p.DoEvents();
  // The nested dispatch ran everything pending then, before the outer handler went on.
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order.front(), "outer begins");
  EXPECT_EQ(order.back(), "outer ends");
  EXPECT_EQ(std::set<std::string>(order.begin() + 1, order.end() - 1), (std::set<std::string>{"nested", "second"}));
}

TEST(DoEventsOrWait, WaitsNoLongerThanItsBoundWhenNothingHappens) {
  QtPlatform p("./");
  EXPECT_LT(ms_taken_by([&] { p.DoEventsOrWait(); }), 1000) << "the default bound is short";
  p.setIdleWait(300ms);
  const qint64 ms = ms_taken_by([&] { p.DoEventsOrWait(); });
  EXPECT_GE(ms, 250);
  EXPECT_LT(ms, 3000);
}

TEST(DoEventsOrWait, AnEventFromOutsideEndsTheWaitEarly) {
  QtPlatform p("./");
  p.setIdleWait(5000ms);
  QObject target;
  std::thread poster([&] {
    std::this_thread::sleep_for(50ms);
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  });
  const qint64 ms = ms_taken_by([&] { p.DoEventsOrWait(); });
  poster.join();
  EXPECT_LT(ms, 2500);
}

// A pseudo-terminal linked as COM7 in a start directory of its own.
class SerialWake : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    std::filesystem::create_symlink(name, dir.filePath("COM7").toStdString());
    p = std::make_unique<QtPlatform>(dir.path().toStdString() + "/");
    p->setIdleWait(2000ms);
    SerialPort& s = p->serial();
    s.setCommPort(7);
    s.setSettings("4800,N,8,1");
    s.setInputLen(0);
  }
  void TearDown() override {
    if (p && p->serial().isOpen()) p->serial().close();
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  void open_port() {
    auto err = p->serial().open();
    ASSERT_FALSE(err.has_value()) << "COM7 did not open: " << err->device << ": " << err->reason;
    ::close(slave);
    slave = -1;
  }

  QTemporaryDir dir;
  int master = -1, slave = -1;
  std::unique_ptr<QtPlatform> p;
};

TEST_F(SerialWake, DataArrivingEndsTheWaitEarly) {
  ASSERT_NO_FATAL_FAILURE(open_port());
  std::thread writer([&] {
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(::write(master, "$GPGGA,1", 8), 8);
  });
  const qint64 ms = ms_taken_by([&] { p->DoEventsOrWait(); });
  writer.join();
  EXPECT_LT(ms, 1000);
  EXPECT_EQ(p->serial().input().data, "$GPGGA,1");
}

TEST_F(SerialWake, DataAlreadyWaitingLetsItReturnAtOnce) {
  ASSERT_NO_FATAL_FAILURE(open_port());
  ASSERT_EQ(::write(master, "$", 1), 1);
  std::this_thread::sleep_for(20ms);
  EXPECT_LT(ms_taken_by([&] { p->DoEventsOrWait(); }), 1000);
}

// Bytes read since a wait that data ended quickly mean a dense stream: the next waits
// let bytes gather for the gather bound, not woken by each; a gather that brought
// nothing ends it, and data wakes the wait again.
TEST_F(SerialWake, WhileDataFlowsBytesGatherUntilAPause) {
  p->setGatherWait(300ms);
  ASSERT_NO_FATAL_FAILURE(open_port());
  ASSERT_EQ(::write(master, "$GP", 3), 3);
  std::this_thread::sleep_for(20ms);
  EXPECT_LT(ms_taken_by([&] { p->DoEventsOrWait(); }), 250);
  EXPECT_EQ(p->serial().input().data, "$GP");

  std::thread writer([&] {
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(::write(master, "GGA", 3), 3);
  });
  qint64 ms = ms_taken_by([&] { p->DoEventsOrWait(); });
  writer.join();
  EXPECT_GE(ms, 250) << "a byte in a dense stream does not end the gather";
  EXPECT_LT(ms, 1500);
  EXPECT_EQ(p->serial().input().data, "GGA");

  ms = ms_taken_by([&] { p->DoEventsOrWait(); });
  EXPECT_GE(ms, 250);
  EXPECT_LT(ms, 1500) << "still gathering, not waiting for the idle bound";
  EXPECT_EQ(p->serial().input().data, "");

  writer = std::thread([&] {
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(::write(master, ",", 1), 1);
  });
  ms = ms_taken_by([&] { p->DoEventsOrWait(); });
  writer.join();
  EXPECT_LT(ms, 250) << "after the pause data wakes the wait again";
  EXPECT_EQ(p->serial().input().data, ",");
}

// Bursts further apart than the gather bound (a receiver's FIFO handing bytes on)
// keep waking the wait at once.
TEST_F(SerialWake, BurstsFurtherApartThanTheGatherBoundWakeItAtOnce) {
  p->setGatherWait(30ms);
  ASSERT_NO_FATAL_FAILURE(open_port());
  p->DoEvents();  // what opening the port left pending
  for (const char* burst : {"$GPGGA,1", "23519,48"}) {
    std::thread writer([&] {
      std::this_thread::sleep_for(150ms);
      ASSERT_EQ(::write(master, burst, 8), 8);
    });
    const qint64 ms = ms_taken_by([&] { p->DoEventsOrWait(); });
    writer.join();
    EXPECT_GE(ms, 100) << burst;
    EXPECT_LT(ms, 1500) << burst;
    EXPECT_EQ(p->serial().input().data, burst);
  }
}

TEST_F(SerialWake, AnEventFromOutsideEndsAGatherEarly) {
  p->setGatherWait(5000ms);
  ASSERT_NO_FATAL_FAILURE(open_port());
  ASSERT_EQ(::write(master, "$", 1), 1);
  std::this_thread::sleep_for(20ms);
  p->DoEventsOrWait();
  ASSERT_EQ(p->serial().input().data, "$");
  QObject target;
  std::thread poster([&] {
    std::this_thread::sleep_for(50ms);
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  });
  const qint64 ms = ms_taken_by([&] { p->DoEventsOrWait(); });
  poster.join();
  EXPECT_LT(ms, 2500);
}

// A hung-up descriptor stays readable: once the port reported the receiver lost, it
// must no longer cut the wait short, or the idle loop would spin.
TEST_F(SerialWake, LostReceiverNoLongerWakesTheWait) {
  ASSERT_NO_FATAL_FAILURE(open_port());
  ::close(master);
  master = -1;
  EXPECT_LT(ms_taken_by([&] { p->DoEventsOrWait(); }), 1000) << "the hang-up itself wakes the wait";
  SerialRead r;
  for (int i = 0; i < 50 && !r.lost; ++i) {
    r = p->serial().input();
    if (!r.lost) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(r.lost);
  EXPECT_GE(ms_taken_by([&] { p->DoEventsOrWait(); }), 1500);
}

TEST_F(SerialWake, ClosedPortNoLongerWakesTheWait) {
  ASSERT_NO_FATAL_FAILURE(open_port());
  ASSERT_EQ(::write(master, "$GPVTG", 6), 6);
  p->serial().close();
  p->DoEvents();  // what closing the port left pending
  EXPECT_GE(ms_taken_by([&] { p->DoEventsOrWait(); }), 1500);
}

std::string end_log_path(pid_t test_process) {
  return QDir::tempPath().toStdString() + "/ortlux_end_test_" + std::to_string(test_process) + ".log";
}

// Output written but not yet flushed when the program ends reaches its file; the end
// comes from inside a nested dispatch, and nothing after it runs.
TEST(EndDeathTest, EndsAtOnceFromANestedDispatchWithOutputFlushed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = end_log_path(getpid());
  std::filesystem::remove(path);
  EXPECT_EXIT(
      {
        QtPlatform p("./");
        std::FILE* log = std::fopen(end_log_path(getppid()).c_str(), "wb");
        std::fputs("$GPGGA,kept", log);
        QTimer::singleShot(0, [&] {
          p.End();
          std::fputs(",never", log);
        });
        p.DoEvents();
        std::fputs(",never", log);
        std::abort();
      },
      ::testing::ExitedWithCode(0), "");
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[64] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  std::filesystem::remove(path);
  EXPECT_EQ(std::string(buf, n), "$GPGGA,kept");
}

}  // namespace
