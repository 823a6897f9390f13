#pragma once
// Number format settings of the user interface. The process locale is never changed:
// numbers are formatted and parsed with the separator held here, passed explicitly.

#include <QChar>

QChar DecimalSeparator();
void SetDecimalSeparator(QChar separator);
// Start-up: the user's locale decides the separator of the user interface.
void SetDecimalSeparatorFromSystemLocale();

// Changes the decimal separator for a scope and restores it on every path out.
class TKDecimalSeparatorGuard
{
public:
  explicit TKDecimalSeparatorGuard(QChar separator);
  ~TKDecimalSeparatorGuard();
  TKDecimalSeparatorGuard(const TKDecimalSeparatorGuard&) = delete;
  TKDecimalSeparatorGuard& operator=(const TKDecimalSeparatorGuard&) = delete;

private:
  QChar FSaved;
};
