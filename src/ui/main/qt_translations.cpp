/*
 * Loads Qt's Turkish catalogue and installs it in the application; the translator is a child of
 * `app`, and a failed load leaves nothing installed.
 */
#include "ui/main/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <iostream>

namespace qorvel::ui {

bool install_qt_translations(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QStringLiteral("qtbase_tr"), folder)) {
    std::cout << "Qt Türkçe çevirisi bulunamadı: " << folder.toStdString() << std::endl;
    delete translator;
    return false;
  }
  // Only the pointer is registered here, so the translator must outlive this function.
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace qorvel::ui
