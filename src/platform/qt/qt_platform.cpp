#include "platform/qt/qt_platform.hpp"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/qt/controls.hpp"
#include "platform/qt/convert.hpp"
#include "platform/qt/qt_platform_impl.hpp"

namespace ortlux {

namespace {

float twips_per_pixel(bool horizontal) {
  QScreen* s = QGuiApplication::primaryScreen();
  const double dpi = s ? (horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY()) : 96.0;
  return float(1440.0 / (dpi > 0 ? dpi : 96.0));
}

QSize screen_pixels() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().size() : QSize(0, 0);
}

}  // namespace

QtPlatform::QtPlatform(const std::string& link_dir) : d_(std::make_unique<QtPlatformImpl>(link_dir)) {}
QtPlatform::~QtPlatform() = default;

FormControls QtPlatform::createForm(const std::vector<ControlSpec>& layout, FormEvents& events) {
  FormControls controls;
  if (layout.empty()) return controls;
  const float tppx = TwipsPerPixelX(), tppy = TwipsPerPixelY();
  d_->window = std::make_unique<FormWindow>(layout.front(), tppx, tppy, events);
  controls.Form = d_->window.get();
  for (size_t i = 1; i < layout.size(); ++i) Build_Control(d_->window.get(), layout[i], tppx, tppy, events, controls);
  return controls;
}

SerialPort& QtPlatform::serial() { return d_->serial; }

float QtPlatform::ScreenWidth() const { return float(screen_pixels().width()) * TwipsPerPixelX(); }
float QtPlatform::ScreenHeight() const { return float(screen_pixels().height()) * TwipsPerPixelY(); }
float QtPlatform::TwipsPerPixelX() const { return twips_per_pixel(true); }
float QtPlatform::TwipsPerPixelY() const { return twips_per_pixel(false); }
// As bytes: a folder whose name is not UTF-8 would not survive the way through Qt's text.
std::string QtPlatform::CurrentDir() const {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::current_path(ec);
  return ec ? std::string(".") : dir.native();
}

// _Exit, not exit: exit would run the static destructors of Qt while the application
// object and the window are still alive on main's stack, possibly in the middle of a
// nested event delivery, where they can crash or hang. Output is flushed first, so the
// log file keeps every byte written; the system closes the descriptors.
void QtPlatform::End() {
  std::fflush(nullptr);
  std::_Exit(0);
}

void QtPlatform::show() {
  if (d_->window) d_->window->show();
}

QWidget* QtPlatform::window() const { return d_->window.get(); }

QWidget* QtPlatform::control(const std::string& name) const {
  if (!d_->window) return nullptr;
  return d_->window->findChild<QWidget*>(To_QString(name), Qt::FindDirectChildrenOnly);
}

void QtPlatform::setIdleWait(std::chrono::milliseconds bound) { d_->idle_wait = bound; }
void QtPlatform::setGatherWait(std::chrono::milliseconds bound) { d_->gather_wait = bound; }

}  // namespace ortlux
