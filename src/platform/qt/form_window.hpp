#pragma once
// The one top-level window: fixed size, black, with its background picture and icon.

#include <QPixmap>
#include <QWidget>

#include "platform/ui.hpp"

namespace ortlux {

class FormWindow : public QWidget, public Window {
 public:
  FormWindow(const ControlSpec& control, float tppx, float tppy, FormEvents& events);

  void setCaption(const std::string& caption) override;
  std::string caption() const override { return caption_; }
  // Place of the frame and size of the client area, in twips: what the window is
  // moved and sized by, so a place and size written out come back alike.
  float left() const override;
  float top() const override;
  float width() const override;
  float height() const override;
  void setLeft(float v) override;
  void setTop(float v) override;
  void setWidth(float v) override;
  void setHeight(float v) override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  // The close box raises the Unload, which ends the program.
  void closeEvent(QCloseEvent* e) override;

 private:
  int to_place(float twips, float tpp) const;
  int to_size(float twips, float tpp, double min_pixels, int screen_pixels) const;

  FormEvents& events_;
  float tppx_, tppy_;
  QPixmap background_;
  std::string caption_;
};

}  // namespace ortlux
