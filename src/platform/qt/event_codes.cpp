/*
 * Translates Qt's buttons, modifiers and keys into small integer codes by plain lookup, without
 * keeping any state. Buttons and modifiers are bits, so held ones combine by OR; keys are single
 * codes, with 0 for those that have none.
 */
#include "platform/qt/event_codes.hpp"

namespace ortlux {

namespace {

// Uses the same bits as modifier_mask, so that key_modifier_mask can add or remove them.
int16_t own_modifier(int qt_key) {
  switch (qt_key) {
    case Qt::Key_Shift:
      return 1;
    case Qt::Key_Control:
      return 2;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

int16_t mouse_button_code(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

int16_t mouse_buttons_code(Qt::MouseButtons held) {
  return static_cast<int16_t>((held & Qt::LeftButton ? 1 : 0) | (held & Qt::RightButton ? 2 : 0) |
                              (held & Qt::MiddleButton ? 4 : 0));
}

int16_t modifier_mask(Qt::KeyboardModifiers m) {
  return static_cast<int16_t>((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                              (m & Qt::AltModifier ? 4 : 0));
}

int16_t key_modifier_mask(const QKeyEvent& e) {
  const int16_t held = modifier_mask(e.modifiers());
  const int16_t own = own_modifier(e.key());
  // Pressing Shift while Qt still reports no modifier gives 0 | 1 = 1. Releasing Shift with Ctrl
  // down, reported as 3, gives 3 & ~1 = 2.
  return static_cast<int16_t>(e.type() == QEvent::KeyRelease ? held & ~own : held | own);
}

int16_t windows_key_code(int k) {
  // For letters and digits Qt's key values equal the Windows codes: A is 65 and 0 is 48 in both.
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return static_cast<int16_t>(k);
  // Both number the function keys in sequence, so F5 gives 112 + 4 = 116.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<int16_t>(112 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return 18;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    default:
      return 0;
  }
}

}  // namespace ortlux
