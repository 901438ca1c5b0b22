#pragma once
// The file dialogs' filter strings in Qt's form.

#include <QStringList>
#include <string>

namespace ortlux {

// "Karten (*.jpg,*.gif,*.bmp)|*.jpg;*.gif;*.bmp|Alle Dateien|*.*" holds pairs of a
// description and its patterns. Each pair becomes one Qt name filter whose patterns
// match without regard to case ("*.jpg" offers KARTE.JPG) and where "*.*" matches
// every name, as it did where these filters come from.
QStringList Qt_Name_Filters(const std::string& filter);

}  // namespace ortlux
