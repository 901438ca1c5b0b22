#pragma once
// Small conversions between the program's units and Qt's.

#include <QColor>
#include <QString>
#include <string>

#include "platform/ui.hpp"

namespace ortlux {

inline int To_Pixels(float twips, float twips_per_pixel) { return qRound(twips / twips_per_pixel); }

// Colours carry red in the low byte.
inline QColor To_QColor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

inline QString To_QString(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string To_Std(const QString& s) { return s.toStdString(); }

}  // namespace ortlux
