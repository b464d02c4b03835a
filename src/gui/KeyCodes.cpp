/*
 * Maps keys to commands by code alone; Qt marks keypad keys by a modifier, so they match too.
 */
#include "KeyCodes.h"

namespace tirvol {

KeyCommand keyCommandFor(int qtKey) {
  switch (qtKey) {
  case Qt::Key_Delete:
    return KeyCommand::Delete;
  case Qt::Key_Plus:
  case Qt::Key_Equal:
    return KeyCommand::Up;
  case Qt::Key_Minus:
  case Qt::Key_Underscore:
    return KeyCommand::Down;
  default:
    return KeyCommand::None;
  }
}

} // namespace tirvol
