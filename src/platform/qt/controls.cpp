/*
 * Turns the layout's control descriptions into Qt widgets. Build_Control picks the widget class by
 * kind, the constructors set fonts, colours and captions, place sets geometry and visibility, and
 * hold stores the widget in the FormControls member of the same name through tables of member
 * pointers. Clicks go back by name too: click_handler finds the FormEvents method for a button.
 * The form owns the widgets as their Qt parent, so the pointers in FormControls are borrowed and
 * end with the form.
 */
#include "platform/qt/controls.hpp"

#include <QFontDatabase>
#include <QScrollBar>
#include <map>

#include "platform/qt/convert.hpp"
#include "platform/qt/handler_call.hpp"
#include "platform/qt/picture_box.hpp"

namespace ortlux {

namespace {

using ClickHandler = void (FormEvents::*)();

// Hiding a child before the form is shown marks it as hidden on purpose, so showing the form later
// does not bring it up.
void name(QWidget* w, const ControlSpec& control) {
  w->setObjectName(To_QString(control.name));
  if (!control.visible) w->hide();
}

// Position and size are rounded apart, so an edge can shift by a pixel: at 15 twips per pixel,
// left 100 and width 100 give 7 and 7, a right edge at 14, though 200 twips alone round to 13.
void place(QWidget* w, const ControlSpec& control, float tppx, float tppy) {
  name(w, control);
  w->setGeometry(To_Pixels(control.left, tppx), To_Pixels(control.top, tppy), To_Pixels(control.width, tppx),
                 To_Pixels(control.height, tppy));
}

// Earlier families win. When none is installed, the family of the system font of the fallback kind
// is taken.
QString first_installed(std::initializer_list<const char*> families, QFontDatabase::SystemFont fallback) {
  const QStringList installed = QFontDatabase::families();
  for (const char* f : families)
    if (installed.contains(QString::fromLatin1(f), Qt::CaseInsensitive)) return QString::fromLatin1(f);
  return QFontDatabase::systemFont(fallback).family();
}

Qt::Alignment qt_alignment(Align a) {
  switch (a) {
    case Align::Right:
      return Qt::AlignRight | Qt::AlignTop;
    case Align::Centre:
      return Qt::AlignHCenter | Qt::AlignTop;
    case Align::Left:
      break;
  }
  // Left shares this return. Top is named because QLabel centres vertically by default.
  return Qt::AlignLeft | Qt::AlignTop;
}

ClickHandler click_handler(const std::string& name) {
  static const std::map<std::string, ClickHandler> handlers = {
      {"Command1", &FormEvents::Command1_Click}, {"Command2", &FormEvents::Command2_Click},
      {"Command3", &FormEvents::Command3_Click}, {"Command4", &FormEvents::Command4_Click},
      {"Command5", &FormEvents::Command5_Click}, {"Command6", &FormEvents::Command6_Click},
  };
  auto it = handlers.find(name);
  return it == handlers.end() ? nullptr : it->second;
}

// A name without an entry is passed over: the widget still stands on the form, but the program
// holds no pointer to it. Callers spell out T, since deduction would find both Label and QtLabel
// and fail.
template <class T>
void hold(FormControls& controls, const std::map<std::string, T* FormControls::*>& members, const std::string& name,
          T* control) {
  auto it = members.find(name);
  if (it != members.end()) controls.*(it->second) = control;
}

const std::map<std::string, Label* FormControls::*> label_members = {
    {"Label2", &FormControls::Label2},   {"Label3", &FormControls::Label3},   {"Label4", &FormControls::Label4},
    {"Label5", &FormControls::Label5},   {"Label6", &FormControls::Label6},   {"Label7", &FormControls::Label7},
    {"Label8", &FormControls::Label8},   {"Label12", &FormControls::Label12}, {"Label13", &FormControls::Label13},
    {"Label14", &FormControls::Label14},
};
const std::map<std::string, Button* FormControls::*> button_members = {
    {"Command1", &FormControls::Command1}, {"Command2", &FormControls::Command2},
    {"Command3", &FormControls::Command3}, {"Command4", &FormControls::Command4},
    {"Command5", &FormControls::Command5}, {"Command6", &FormControls::Command6},
};
const std::map<std::string, TextBox* FormControls::*> text_members = {{"Text1", &FormControls::Text1}};
const std::map<std::string, PictureBox* FormControls::*> picture_members = {
    {"Picture1", &FormControls::Picture1}, {"Picture2", &FormControls::Picture2}};

}  // namespace

QFont Map_Font(const Font& font, const QFont& window_font) {
  // The size and weight in `font` are dropped here too, not only the family.
  if (font.family.empty()) return window_font;
  QFont f;
  if (font.family == "Lucida Console") {
    f.setFamily(first_installed({"DejaVu Sans Mono", "Liberation Mono", "Noto Mono"}, QFontDatabase::FixedFont));
    f.setStyleHint(QFont::Monospace);
  } else if (font.family == "MS Sans Serif") {
    // The design's captions were measured in a narrow bitmap sans: a condensed face
    // keeps "Satelliten: 10 (max. 12)" inside its label.
    f.setFamily(first_installed({"DejaVu Sans Condensed", "DejaVu Sans", "Liberation Sans", "Noto Sans"},
                                QFontDatabase::GeneralFont));
    f.setStyleHint(QFont::SansSerif);
  } else {
    f.setFamily(To_QString(font.family));
  }
  // Without a size, f keeps that of the application's default font, not that of window_font.
  if (font.points > 0) f.setPointSizeF(font.points);
  f.setBold(font.bold);
  return f;
}

QtLabel::QtLabel(QWidget* parent, const ControlSpec& control) : QLabel(parent) {
  // Received text is shown as it came, never read as markup.
  setTextFormat(Qt::PlainText);
  setAlignment(qt_alignment(control.align));
  setWordWrap(control.word_wrap);
  setFont(Map_Font(control.font, parent->font()));
  QPalette pal = palette();
  if (control.fore >= 0) pal.setColor(QPalette::WindowText, To_QColor(control.fore));
  // Without the fill, what the form paints behind the label shows through.
  if (!control.transparent && control.back >= 0) {
    pal.setColor(QPalette::Window, To_QColor(control.back));
    setAutoFillBackground(true);
  }
  setPalette(pal);
  setCaption(control.caption);
}

void QtLabel::setCaption(const std::string& caption) {
  caption_ = caption;
  QLabel::setText(To_QString(caption));
}

QtButton::QtButton(QWidget* parent, const ControlSpec& control, FormEvents& events) : QPushButton(parent) {
  setFont(Map_Font(control.font, parent->font()));
  setCaption(control.caption);
  // A button whose name has no handler does nothing when clicked. events is captured by reference
  // and must outlive the button; h is a copy.
  if (ClickHandler h = click_handler(control.name))
    connect(this, &QPushButton::clicked, this, [&events, h] { Call_Handler([&] { (events.*h)(); }); });
}

void QtButton::setCaption(const std::string& caption) {
  caption_ = caption;
  QPushButton::setText(To_QString(caption));
}

QtTextBox::QtTextBox(QWidget* parent, const ControlSpec& control) : QLineEdit(parent) {
  setFont(Map_Font(control.font, parent->font()));
  setText(control.caption);
}

// Unlike the captions, the text is kept only as a QString: bytes that are not valid UTF-8 come
// back from text() as replacement characters.
void QtTextBox::setText(const std::string& text) { QLineEdit::setText(To_QString(text)); }
std::string QtTextBox::text() const { return To_Std(QLineEdit::text()); }

void Build_Control(QWidget* form, const ControlSpec& control, float tppx, float tppy, FormEvents& events,
                   FormControls& controls) {
  switch (control.kind) {
    case ControlKind::Label: {
      auto* l = new QtLabel(form, control);
      place(l, control, tppx, tppy);
      hold<Label>(controls, label_members, control.name, l);
      break;
    }
    case ControlKind::Button: {
      auto* b = new QtButton(form, control, events);
      place(b, control, tppx, tppy);
      hold<Button>(controls, button_members, control.name, b);
      break;
    }
    case ControlKind::TextBox: {
      auto* t = new QtTextBox(form, control);
      place(t, control, tppx, tppy);
      hold<TextBox>(controls, text_members, control.name, t);
      break;
    }
    case ControlKind::PictureBox: {
      // Only the view keeps a persistent image and takes mouse and key events.
      const bool view = control.name == "Picture1";
      auto* p = new QtPictureBox(form, control, tppx, tppy, view);
      if (view) p->setEvents(&events);
      // Called for its hide(): the constructor sets the geometry and object name but does not look
      // at `visible`.
      name(p, control);  // the box places itself
      hold<PictureBox>(controls, picture_members, control.name, p);
      break;
    }
    case ControlKind::VScrollBar: {
      // Nothing handles or reads it.
      auto* s = new QScrollBar(Qt::Vertical, form);
      // The range comes first, since the slider clamps its value to it: within Qt's default of 0
      // to 99, a value of 200 would be cut to 99.
      s->setRange(control.min, control.max);
      s->setValue(control.value);
      place(s, control, tppx, tppy);
      break;
    }
    // The form is the parent passed in, so there is nothing to build.
    case ControlKind::Form:
      break;
  }
}

}  // namespace ortlux
