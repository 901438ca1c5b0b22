/*
 * Turns byte file names into Qt text and recovers the bytes on the way back. Path_Bytes first
 * tries Qt's encoding of the whole path; only when nothing is there does it rebuild the path part
 * by part, searching folders for an entry that shows as the same text.
 */
#include "platform/qt/file_names.hpp"

#include <QFile>
#include <dirent.h>
#include <sys/stat.h>

namespace ortlux {

namespace {

// lstat does not follow links, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The entry of folder that shows as name, or the empty text.
std::string entry_shown_as(const std::string& folder, const QString& name) {
  DIR* d = opendir(folder.empty() ? "/" : folder.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (QFile::decodeName(e->d_name) == name) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

QString Shown_Path(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

std::string Path_Bytes(const QString& path) {
  const QByteArray direct = QFile::encodeName(path);
  std::string out(direct.constData(), size_t(direct.size()));
  if (path.isEmpty() || exists(out)) return out;

  out.clear();
  const QStringList parts = path.split(QLatin1Char('/'));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    const QString& part = parts[i];
    // A leading or doubled slash gives an empty part; its slash is kept and nothing is looked up.
    if (part.isEmpty()) continue;
    const QByteArray encoded = QFile::encodeName(part);
    std::string candidate = out + std::string(encoded.constData(), size_t(encoded.size()));
    if (!exists(candidate)) {
      const std::string entry = entry_shown_as(out, part);
      if (!entry.empty()) candidate = out + entry;
    }
    out = candidate;
  }
  return out;
}

}  // namespace ortlux
