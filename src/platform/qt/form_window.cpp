#include "platform/qt/form_window.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>

#include "platform/basic.hpp"
#include "platform/qt/artwork.hpp"
#include "platform/qt/controls.hpp"
#include "platform/qt/convert.hpp"
#include "platform/qt/handler_call.hpp"

namespace ortlux {

namespace {

// Window coordinates on X11 are 16-bit; nothing beyond them can be placed.
constexpr double MaxPixels = 32767;

QSize desktop_pixels() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->virtualSize() : QSize(int(MaxPixels), int(MaxPixels));
}

}  // namespace

FormWindow::FormWindow(const ControlSpec& control, float tppx, float tppy, FormEvents& events)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      events_(events),
      tppx_(tppx),
      tppy_(tppy),
      background_(QPixmap::fromImage(Background_Picture())) {
  setObjectName(To_QString(control.name));
  setWindowIcon(QIcon(QPixmap::fromImage(Window_Icon())));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, To_QColor(control.back >= 0 ? control.back : 0));
  setPalette(pal);
  setAutoFillBackground(true);
  // The design was measured in the window font of its time, a sans at 8.25 pt.
  setFont(Map_Font(Font{"MS Sans Serif", 8.25, false}, font()));
  setFixedSize(To_Pixels(control.width, tppx), To_Pixels(control.height, tppy));
  setCaption(control.caption);
}

void FormWindow::setCaption(const std::string& caption) {
  caption_ = caption;
  setWindowTitle(To_QString(caption));
}

float FormWindow::left() const { return float(x()) * tppx_; }
float FormWindow::top() const { return float(y()) * tppy_; }
float FormWindow::width() const { return float(QWidget::width()) * tppx_; }
float FormWindow::height() const { return float(QWidget::height()) * tppy_; }

int FormWindow::to_place(float twips, float tpp) const {
  const double px = double(twips) / tpp;
  if (!std::isfinite(px) || std::fabs(px) > MaxPixels) Fail("invalid property value");
  return int(std::lround(px));
}

// Like the system it stands in for, a window is never made larger than the desktop.
int FormWindow::to_size(float twips, float tpp, double min_pixels, int screen_pixels) const {
  const double px = double(twips) / tpp;
  if (!std::isfinite(px) || px < min_pixels || px > MaxPixels) Fail("invalid property value");
  return std::min(int(std::lround(px)), screen_pixels);
}

void FormWindow::setLeft(float v) { move(to_place(v, tppx_), y()); }
void FormWindow::setTop(float v) { move(x(), to_place(v, tppy_)); }
void FormWindow::setWidth(float v) {
  setFixedSize(to_size(v, tppx_, MinWindowWidthPixels, desktop_pixels().width()), QWidget::height());
}
void FormWindow::setHeight(float v) {
  setFixedSize(QWidget::width(), to_size(v, tppy_, MinWindowHeightPixels, desktop_pixels().height()));
}

void FormWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, background_);
}

void FormWindow::closeEvent(QCloseEvent* e) {
  // The Unload ends the program; when it returns (a failed step), the window stays.
  e->ignore();
  Call_Handler([&] { events_.Form_Unload(); });
}

}  // namespace ortlux
