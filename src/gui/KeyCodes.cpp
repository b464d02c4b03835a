#include "KeyCodes.h"

#include "menus/editing.h"

namespace tirvol {

int virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  switch (qtKey) {
  case Qt::Key_Delete:
    return VK_DELETE;
  case Qt::Key_Plus:
    return keypad ? VK_ADD : VK_OEM_PLUS;
  case Qt::Key_Equal:
    return VK_OEM_PLUS;
  case Qt::Key_Minus:
    return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
  case Qt::Key_Underscore:
    return VK_OEM_MINUS;
  default:
    return 0;
  }
}

} // namespace tirvol
