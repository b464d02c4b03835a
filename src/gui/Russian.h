#pragma once
// Qt's own dialogs and buttons in Russian whatever the locale: the file dialogs, the standard
// buttons of message boxes, the line editors' context menus. The texts come from Qt's
// translation of its base library, installed with Qt (qtbase_ru in Qt's translations path).

class QCoreApplication;

namespace tirvol {

// Installs Qt's Russian translation into app and makes Russian the default locale. False
// when the translation file is not found (Qt then keeps its English texts).
bool installRussian(QCoreApplication &app);

} // namespace tirvol
