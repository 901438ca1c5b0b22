#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "platform/qt/qt_platform_impl.hpp"

namespace ortlux {

void QtPlatform::DoEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Waits until something is there to handle: a window event, a timer, or data on the
// watched port; the bound timer ends the wait when nothing comes. While data flows
// densely (bytes read since a wait that gathered, or since one that data ended within
// the gather bound) the port does not wake it: the wait lets bytes gather for the
// gather bound instead. Bytes that come in bursts further apart still wake it at once.
void QtPlatform::DoEventsOrWait() {
  using Clock = std::chrono::steady_clock;
  QtPlatformImpl& d = *d_;
  const bool gather = d.serial.takeDelivered() && (d.gathered || d.waited < d.gather_wait);
  d.serial.setWaking(!gather);
  const Clock::time_point begin = Clock::now();
  d.bound.start(gather ? std::min(d.gather_wait, d.idle_wait) : d.idle_wait);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  d.bound.stop();
  d.gathered = gather;
  d.waited = Clock::now() - begin;
}

}  // namespace ortlux
