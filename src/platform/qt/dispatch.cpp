#include <QCoreApplication>
#include <QTimer>

#include "platform/qt/qt_platform_impl.hpp"

namespace ortlux {

void QtPlatform::DoEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Waits until something is there to handle: a window event, a timer, or data on the
// watched port; the bound timer ends the wait when nothing comes.
void QtPlatform::DoEventsOrWait() {
  QTimer bound;
  bound.setSingleShot(true);
  bound.setTimerType(Qt::PreciseTimer);
  bound.start(d_->idle_wait);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace ortlux
