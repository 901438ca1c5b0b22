#include "platform/qt/picture_box.hpp"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/qt/event_codes.hpp"
#include "platform/qt/handler_call.hpp"
#include "platform/qt/picture_file.hpp"

namespace ortlux {

QtPictureBox::QtPictureBox(QWidget* parent, const ControlSpec& control, float tppx, float tppy, bool persistent)
    : QWidget(parent),
      tppx_(tppx),
      tppy_(tppy),
      persistent_(persistent),
      back_(control.back >= 0 ? to_qcolor(control.back).rgb() : qRgb(0, 0, 0)) {
  setObjectName(QString::fromStdString(control.name));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setGeometry(qRound(control.left / tppx), qRound(control.top / tppy), qRound(control.width / tppx),
              qRound(control.height / tppy));
  QImage& img = target();
  img = QImage(QWidget::size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  img.fill(back_);
}

QtPictureBox::~QtPictureBox() = default;

void QtPictureBox::setEvents(FormEvents* events) {
  events_ = events;
  setFocusPolicy(events ? Qt::ClickFocus : Qt::NoFocus);
  setMouseTracking(events != nullptr);
}

PictureLoad QtPictureBox::loadPicture(const std::string& path) {
  PictureFile f = read_picture_file(path);
  own_ = std::move(f.image);
  // Like a picture box given a new picture, the view shows it at once from its
  // top-left corner on its background, without the marks made on the map before; a
  // picture that failed leaves the background alone, so no old map is left in sight.
  if (persistent_) {
    QImage& img = fit_to_widget();
    img.fill(back_);
    paint_image_at(img, own_, 0, 0);
    update();
  }
  return f.load;
}

bool QtPictureBox::hasPicture() const { return !own_.isNull(); }

QPointF QtPictureBox::to_pixels(float x, float y) const {
  return QPointF(static_cast<double>(x) / tppx_, static_cast<double>(y) / tppy_);
}

void QtPictureBox::paintPicture(float x, float y) {
  if (own_.isNull()) return;
  const QPointF p = to_pixels(x, y);
  paint_image_at(fit_to_widget(), own_, p.x(), p.y());
  update();
}

void QtPictureBox::setDrawWidth(int16_t pixels) { state_.draw_width = std::max<int>(1, pixels); }
// Only solid fills anything; every other style leaves the inside as it was.
void QtPictureBox::setFillStyle(int16_t style) { state_.fill_style = style; }
void QtPictureBox::setFillColor(Colour c) { state_.fill = c; }
void QtPictureBox::setForeColor(Colour c) { state_.fore = c; }

void QtPictureBox::line(float x1, float y1, float x2, float y2, Colour c) {
  const Segment s{x1, y1, x2, y2};
  lines(std::span<const Segment>(&s, 1), c);
}

void QtPictureBox::lines(std::span<const Segment> segments, Colour c) {
  QImage& img = fit_to_widget();
  // A batch is the track, drawn again after every sentence; a single line goes straight
  // in, so the heading line does not push the track out of what is kept.
  if (segments.size() > 1) {
    if (track_.draw(img, segments, tppx_, tppy_, c, state_)) update();
    return;
  }
  std::vector<QLine>& fitted = fitted_;
  fitted.clear();
  for (const Segment& s : segments) {
    const QPointF a = to_pixels(s.x1, s.y1), b = to_pixels(s.x2, s.y2);
    QLine l;
    if (fit_segment(a.x(), a.y(), b.x(), b.y(), img.width(), img.height(), state_.draw_width, l)) fitted.push_back(l);
  }
  if (fitted.empty()) return;
  draw_lines(img, fitted, c, state_);
  update();
}

void QtPictureBox::circle(float x, float y, float radius) {
  const QPointF c = to_pixels(x, y);
  if (!std::isfinite(c.x()) || !std::isfinite(c.y())) return;
  // Centred on the middle of its pixel, so that a wide outline lies alike on every side.
  const QPointF centre(std::floor(c.x() + 0.5) + 0.5, std::floor(c.y() + 0.5) + 0.5);
  draw_circle(fit_to_widget(), centre, static_cast<double>(radius) / tppx_, static_cast<double>(radius) / tppy_, state_);
  update();
}

float QtPictureBox::width() const { return static_cast<float>(QWidget::width()) * tppx_; }
float QtPictureBox::height() const { return static_cast<float>(QWidget::height()) * tppy_; }

void QtPictureBox::stretchFrom(const PictureBox& src, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                               int32_t sy, int32_t sw, int32_t sh) {
  const auto* from = dynamic_cast<const QtPictureBox*>(&src);
  static const QImage nothing;
  stretch_copy(fit_to_widget(), dx, dy, dw, dh, from ? from->drawing_ : nothing, sx, sy, sw, sh);
  if (!persistent_) copy_awaits_paint_ = true;
  update();
}

void QtPictureBox::paintEvent(QPaintEvent* e) {
  // Without a persistent image a repaint we did not ask for is the platform's own, and
  // the box then shows its background until the next copy.
  if (!persistent_) {
    if (!copy_awaits_paint_) fit_to_widget().fill(back_);
    copy_awaits_paint_ = false;
  }
  const QImage& img = fit_to_widget();
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(e->rect().topLeft(), img, e->rect());
}

void QtPictureBox::resizeEvent(QResizeEvent*) { fit_to_widget(); }

// A hidden widget hears of a new size only when shown; drawing must not wait for that.
QImage& QtPictureBox::fit_to_widget() {
  QImage& img = target();
  if (img.size() == QWidget::size() || QWidget::size().isEmpty()) return img;
  QImage grown(QWidget::size(), QImage::Format_RGB32);
  grown.fill(back_);
  paint_image_at(grown, img, 0, 0);
  img = std::move(grown);
  return img;
}

void QtPictureBox::mousePressEvent(QMouseEvent* e) {
  const int16_t button = mouse_button_code(e->button());
  if (!events_ || button == 0) return QWidget::mousePressEvent(e);
  setFocus(Qt::MouseFocusReason);
  const int16_t shift = modifier_mask(e->modifiers());
  const float x = twips_x(e->position().x()), y = twips_y(e->position().y());
  Call_Handler([&] { events_->Picture1_MouseDown(button, shift, x, y); });
}

void QtPictureBox::mouseReleaseEvent(QMouseEvent* e) {
  const int16_t button = mouse_button_code(e->button());
  if (!events_ || button == 0) return QWidget::mouseReleaseEvent(e);
  const int16_t shift = modifier_mask(e->modifiers());
  const float x = twips_x(e->position().x()), y = twips_y(e->position().y());
  Call_Handler([&] { events_->Picture1_MouseUp(button, shift, x, y); });
}

void QtPictureBox::mouseMoveEvent(QMouseEvent* e) {
  if (!events_) return QWidget::mouseMoveEvent(e);
  const int16_t buttons = mouse_buttons_code(e->buttons());
  const int16_t shift = modifier_mask(e->modifiers());
  const float x = twips_x(e->position().x()), y = twips_y(e->position().y());
  Call_Handler([&] { events_->Picture1_MouseMove(buttons, shift, x, y); });
}

// Qt's default turns the second press of a double-click into a press; the form wants the
// double-click alone. Only the left button double-clicks; another button's second press
// stays a press.
void QtPictureBox::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!events_) return QWidget::mouseDoubleClickEvent(e);
  if (e->button() != Qt::LeftButton) return mousePressEvent(e);
  Call_Handler([&] { events_->Picture1_DblClick(); });
}

void QtPictureBox::keyPressEvent(QKeyEvent* e) {
  if (!events_) return QWidget::keyPressEvent(e);
  const int16_t code = windows_key_code(e->key()), shift = key_modifier_mask(*e);
  Call_Handler([&] { events_->Picture1_KeyDown(code, shift); });
}

void QtPictureBox::keyReleaseEvent(QKeyEvent* e) {
  if (!events_) return QWidget::keyReleaseEvent(e);
  // A held key repeats its press; it is released once, at the end.
  if (e->isAutoRepeat()) return;
  const int16_t code = windows_key_code(e->key()), shift = key_modifier_mask(*e);
  Call_Handler([&] { events_->Picture1_KeyUp(code, shift); });
}

}  // namespace ortlux
