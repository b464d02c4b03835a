/*
 * Makes Russian the default locale first and then loads Qt's base translation, so a failed load
 * still leaves the locale Russian.
 */
#include "Russian.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tirvol {

bool installRussian(QCoreApplication &app) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  QLocale::setDefault(russian);
  // The parent app keeps it alive after this call; installing takes no ownership.
  auto *qt = new QTranslator(&app);
  if (!qt->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete qt;
    return false;
  }
  QCoreApplication::installTranslator(qt);
  return true;
}

} // namespace tirvol
