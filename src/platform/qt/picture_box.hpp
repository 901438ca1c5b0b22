#pragma once
// A picture box on Qt: the view Picture1 with its own picture and persistent drawing,
// or the magnifier Picture2, which keeps no persistent image.

#include <QImage>
#include <QWidget>
#include <vector>

#include "platform/qt/picture_draw.hpp"
#include "platform/ui.hpp"

namespace ortlux {

class QtPictureBox : public QWidget, public PictureBox {
  Q_OBJECT

 public:
  // persistent: the box keeps a persistent image from which it is redrawn (Picture1);
  // otherwise a copy into it shows until the box is next repainted (Picture2).
  QtPictureBox(QWidget* parent, const ControlSpec& control, float twips_per_pixel_x, float twips_per_pixel_y,
               bool persistent);
  ~QtPictureBox() override;

  // Where the box's mouse, key and double-click events go (Picture1 only). A box with
  // events takes the keyboard focus when clicked and reports moves without a button.
  void setEvents(FormEvents* events);

  PictureLoad loadPicture(const std::string& path) override;
  bool hasPicture() const override;
  void paintPicture(float x, float y) override;
  void setDrawWidth(int16_t pixels) override;
  void setFillStyle(int16_t style) override;
  void setFillColor(Colour c) override;
  void setForeColor(Colour c) override;
  void line(float x1, float y1, float x2, float y2, Colour c) override;
  void lines(std::span<const Segment> segments, Colour c) override;
  void circle(float x, float y, float radius) override;
  float width() const override;
  float height() const override;
  void stretchFrom(const PictureBox& src, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                   int32_t sw, int32_t sh) override;

  // The persistent drawing (empty for a box without one), the own picture, and what the
  // box shows right now; for tests.
  const QImage& drawing() const { return drawing_; }
  const QImage& ownPicture() const { return own_; }
  const QImage& shown() const { return persistent_ ? drawing_ : shown_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  QImage& target() { return persistent_ ? drawing_ : shown_; }
  QImage& fit_to_widget();
  QPointF to_pixels(float x, float y) const;
  float twips_x(qreal px) const { return static_cast<float>(px * tppx_); }
  float twips_y(qreal px) const { return static_cast<float>(px * tppy_); }

  float tppx_, tppy_;
  bool persistent_;
  QRgb back_;
  QImage own_;      // the map as loaded; never drawn on
  QImage drawing_;  // the persistent drawing (persistent boxes only)
  QImage shown_;    // what a box without a persistent image shows
  // A box without a persistent image shows its copy for the repaint it asked for;
  // any other repaint is the platform's and shows the background.
  bool copy_awaits_paint_ = false;
  DrawState state_;
  std::vector<QLine> fitted_;  // kept from call to call: the track is drawn on every pass
  LineRaster track_;
  FormEvents* events_ = nullptr;
};

}  // namespace ortlux
