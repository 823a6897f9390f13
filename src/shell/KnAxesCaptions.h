#pragma once
// The captions of the printed-axes choices that the page setup and print dialogs offer:
// numbered 1..20, the choices ending at the first blank one. Error is the dialog's own
// exception class, raised for a number out of range.

#include "KnUtils.h"

#include <QString>
#include <array>

template <class TError>
class TKAxesCaptions
{
public:
  static constexpr int MaxCaptions = 20;

  void Set(int index, const QString& caption) { FCaptions[Checked(index)] = caption; }
  QString Get(int index) const { return FCaptions[Checked(index)]; }
  // The captions up to the first blank one.
  int Count() const
  {
    int count = 0;
    while (count < MaxCaptions && !TrimText(FCaptions[count]).isEmpty())
      ++count;
    return count;
  }

private:
  static int Checked(int index)
  {
    if (index < 1 || index > MaxCaptions)
      throw TError(QStringLiteral("Axes caption %1 out of range 1..%2").arg(index).arg(MaxCaptions));
    return index - 1;
  }

  std::array<QString, MaxCaptions> FCaptions;
};
