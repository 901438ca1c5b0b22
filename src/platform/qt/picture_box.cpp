#include "platform/qt/picture_box.hpp"

namespace ortlux {

struct QtPictureBox::State {
  QImage drawing, own;
  float tppx = 15, tppy = 15;
  bool persistent = true;
};

QtPictureBox::QtPictureBox(QWidget* parent, const ControlSpec& spec, float tppx, float tppy, bool persistent)
    : QWidget(parent), s_(new State) {
  s_->tppx = tppx;
  s_->tppy = tppy;
  s_->persistent = persistent;
  setGeometry(qRound(spec.left / tppx), qRound(spec.top / tppy), qRound(spec.width / tppx), qRound(spec.height / tppy));
}
QtPictureBox::~QtPictureBox() { delete s_; }
PictureLoad QtPictureBox::loadPicture(const std::string&) { return {}; }
bool QtPictureBox::hasPicture() const { return false; }
void QtPictureBox::paintPicture(float, float) {}
void QtPictureBox::setDrawWidth(int16_t) {}
void QtPictureBox::setFillStyle(int16_t) {}
void QtPictureBox::setFillColor(Colour) {}
void QtPictureBox::setForeColor(Colour) {}
void QtPictureBox::line(float, float, float, float, Colour) {}
void QtPictureBox::lines(std::span<const Segment>, Colour) {}
void QtPictureBox::circle(float, float, float) {}
float QtPictureBox::width() const { return QWidget::width() * s_->tppx; }
float QtPictureBox::height() const { return QWidget::height() * s_->tppy; }
void QtPictureBox::stretchFrom(const PictureBox&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                               int32_t) {}
const QImage& QtPictureBox::drawing() const { return s_->drawing; }
const QImage& QtPictureBox::ownPicture() const { return s_->own; }
void QtPictureBox::paintEvent(QPaintEvent*) {}
void QtPictureBox::mousePressEvent(QMouseEvent*) {}
void QtPictureBox::mouseReleaseEvent(QMouseEvent*) {}
void QtPictureBox::mouseMoveEvent(QMouseEvent*) {}
void QtPictureBox::mouseDoubleClickEvent(QMouseEvent*) {}
void QtPictureBox::keyPressEvent(QKeyEvent*) {}
void QtPictureBox::keyReleaseEvent(QKeyEvent*) {}

}  // namespace ortlux
