#pragma once
// Colours are 0x00BBGGRR in the program; painting takes them as QColor.

#include "KnUtils.h"

#include <QColor>

inline QColor ToQColor(TColor color)
{
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

inline TColor ToTColor(const QColor& color)
{
  return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}
