/*
 * Picks one slot of a text row by language index; the three free functions differ only in the
 * index they pass to Text.
 */
#include "KnStrings.h"

#include "KnGlobalConstants.h"

QString TSL::Text(int language) const
{
  const int slot = (language >= 0 && language < int(Slots.size())) ? language : LanguageEnglish;
  return QString::fromUtf8(Slots[size_t(slot)]);
}

QString LangText(const TSL& row)
{
  return row.Text(InterfaceLanguage);
}

QString OutputLangText(const TSL& row)
{
  return row.Text(OutputLanguage);
}

QString EnglishText(const TSL& row)
{
  return row.Text(LanguageEnglish);
}
