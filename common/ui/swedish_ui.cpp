/*
 * Sets the locale and dialog style for the whole process, then hangs two translators on the
 * application object, which must therefore exist before the call.
 */
#include "common/ui/swedish_ui.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallSwedishUi() {
  QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  // Translators installed later are asked first: the program's own catalogue
  // goes in last, over Qt's.
  auto *qt = new QTranslator(QCoreApplication::instance());
  // A missing Qt catalogue is passed over; the result depends on the program's own one alone.
  if (qt->load(QStringLiteral("qt_sv"), QtTranslationsFolder()))
    QCoreApplication::installTranslator(qt);
  else
    delete qt;
  auto *own = new QTranslator(QCoreApplication::instance());
  if (!own->load(QStringLiteral(":/translations/morvik_qt_sv.qm"))) {
    delete own;
    return false;
  }
  QCoreApplication::installTranslator(own);
  return true;
}
