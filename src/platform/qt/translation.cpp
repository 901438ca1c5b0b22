/*
 * Loads Qt's German catalogue from the directory Qt names for its translations and hands the
 * application a translator it also owns.
 */
#include "platform/qt/translation.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ortlux {

bool Install_German_Qt_Texts(QCoreApplication& app) {
  auto* german = new QTranslator(&app);
  if (!german->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete german;
    return false;
  }
  return QCoreApplication::installTranslator(german);
}

}  // namespace ortlux
