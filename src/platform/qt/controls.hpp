#pragma once
// The standard controls of the window: labels, buttons, the text box, the scroll bar.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui.hpp"

namespace ortlux {

// Captions keep the exact bytes they were given: a label's caption is read back as
// state (the time label), and received text need not be valid UTF-8.
class QtLabel : public QLabel, public Label {
 public:
  QtLabel(QWidget* parent, const ControlSpec& control);
  void setCaption(const std::string& caption) override;
  std::string caption() const override { return caption_; }

 private:
  std::string caption_;
};

class QtButton : public QPushButton, public Button {
 public:
  QtButton(QWidget* parent, const ControlSpec& control, FormEvents& events);
  void setCaption(const std::string& caption) override;
  std::string caption() const override { return caption_; }
  // Its own setting, also while the window is not shown yet.
  void setVisible(bool visible) override { QPushButton::setVisible(visible); }
  bool visible() const override { return !isHidden(); }

 private:
  std::string caption_;
};

class QtTextBox : public QLineEdit, public TextBox {
 public:
  QtTextBox(QWidget* parent, const ControlSpec& control);
  void setText(const std::string& text) override;
  std::string text() const override;
};

// The installed family that stands in for a design font, at its size and weight;
// an empty family gives `window_font`.
QFont Map_Font(const Font& font, const QFont& window_font);

// Builds one control of the layout as a child of `form`, at its place in pixels.
// Fills the matching member of `controls` where the program holds one.
void Build_Control(QWidget* form, const ControlSpec& control, float tppx, float tppy, FormEvents& events,
                   FormControls& controls);

}  // namespace ortlux
