#pragma once
// File names between the program, which keeps them as bytes as Linux does, and Qt,
// which keeps them as text. A name that is not UTF-8 does not survive the way through
// text, so a name coming back from Qt is matched against the folder's own entries.

#include <QString>
#include <string>

namespace ortlux {

// The name as Qt shows it; bytes that are not UTF-8 show as replacement characters.
QString Shown_Path(const std::string& path);
// The bytes of the file Qt names: each part of the path that is not found as Qt's
// encoding gives it is looked for among the entries of its folder, by the text they
// show as. A part found nowhere (a file still to be made) keeps Qt's encoding.
std::string Path_Bytes(const QString& path);

}  // namespace ortlux
