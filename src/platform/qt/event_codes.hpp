#pragma once
// Qt's mouse and key events in the codes the form's handlers take.

#include <QKeyEvent>
#include <QMouseEvent>

namespace ortlux {

// 1 left, 2 right, 4 middle; 0 for any other button.
int16_t mouse_button_code(Qt::MouseButton b);
// The sum of the codes of the buttons held.
int16_t mouse_buttons_code(Qt::MouseButtons held);
// 1 Shift + 2 Ctrl + 4 Alt.
int16_t modifier_mask(Qt::KeyboardModifiers m);
// The mask of a key event: a modifier key being pressed counts as held, and one being
// released does not, whether or not the window system already says so.
int16_t key_modifier_mask(const QKeyEvent& e);
// The Windows virtual-key code of a key: letters, digits, Shift/Ctrl/Alt and the common
// editing and function keys; 0 for the rest.
int16_t windows_key_code(int qt_key);

}  // namespace ortlux
