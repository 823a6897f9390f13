#pragma once
// GoogleTest prints QStrings as text. Every test file sees this (forced include): a printer
// that only some files saw would leave the program with two versions of the same printer.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
  *os << '"' << text.toStdString() << '"';
}

// So a QString can follow an assertion as its explanation.
inline std::ostream& operator<<(std::ostream& os, const QString& text)
{
  return os << text.toStdString();
}

inline std::ostream& operator<<(std::ostream& os, const QPoint& p)
{
  return os << '(' << p.x() << ", " << p.y() << ')';
}

inline std::ostream& operator<<(std::ostream& os, const QSize& s)
{
  return os << s.width() << 'x' << s.height();
}

inline std::ostream& operator<<(std::ostream& os, const QRect& r)
{
  return os << r.size() << " at " << r.topLeft();
}
