/*
 * Keeps one process-wide decimal separator, '.' until set, which the guard swaps for the length of
 * a scope.
 */
#include "KnFormatSettings.h"

#include <QLocale>

namespace
{
// Constant-initialised: no start-up order to worry about.
char16_t GDecimalSeparator = u'.';
}

QChar DecimalSeparator()
{
  return QChar(GDecimalSeparator);
}

void SetDecimalSeparator(QChar separator)
{
  GDecimalSeparator = separator.unicode();
}

void SetDecimalSeparatorFromSystemLocale()
{
  const QString point = QLocale::system().decimalPoint();
  // A decimal point that is not exactly one UTF-16 unit does not fit a QChar and falls back to
  // '.'.
  SetDecimalSeparator(point.size() == 1 ? point.at(0) : QChar(u'.'));
}

TKDecimalSeparatorGuard::TKDecimalSeparatorGuard(QChar separator)
  : FSaved(DecimalSeparator())
{
  SetDecimalSeparator(separator);
}

TKDecimalSeparatorGuard::~TKDecimalSeparatorGuard()
{
  SetDecimalSeparator(FSaved);
}
