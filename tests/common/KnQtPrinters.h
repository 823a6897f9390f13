#pragma once
// GoogleTest prints QStrings as text. Every test file sees this (forced include): a printer
// that only some files saw would leave the program with two versions of the same printer.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
  *os << '"' << text.toStdString() << '"';
}
