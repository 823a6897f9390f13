/*
 * Keeps a list of extensions without duplicates and tests file names against it. Build passes its
 * entries through AddFileExtension, so the same checks hold for them; it adds to the list and does
 * not clear it first.
 */
#include "KnOwnExtensions.h"

#include "KnFileUtils.h"
#include "KnUtils.h"

namespace
{
bool IsIdentStart(QChar c)
{
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool IsIdentChar(QChar c)
{
  return IsIdentStart(c) || (c >= u'0' && c <= u'9');
}
} // namespace

bool TKOwnExtensions::AddFileExtension(const QString& ext)
{
  const QString e = LowerCaseAscii(TrimText(ext));
  // The length is tested first, so the reads at 1 to 3 stay inside the text.
  if (e.size() != 4 || e.at(0) != u'.' || !IsIdentStart(e.at(1)) || !IsIdentChar(e.at(2)) || !IsIdentChar(e.at(3)))
    return false;
  FList.removeIf([&](const QString& entry) { return SameTextAscii(entry, e); });
  FList.prepend(e);
  return true;
}

void TKOwnExtensions::Build(const QString& defaultExt)
{
  if (!defaultExt.isEmpty())
  {
    const QString e = u'.' + LowerCaseAscii(defaultExt);
    AddFileExtension(e);
    // A shorter extension has no fourth character to replace.
    if (e.size() >= 4)
    {
      QString e2 = e;
      e2[3] = u'o';
      AddFileExtension(e2);
    }
  }
  AddFileExtension(QStringLiteral(".err"));
}

bool TKOwnExtensions::IsOwnFileExtension(const QString& fileName) const
{
  const QString ext = ExtractFileExtension(fileName);
  if (ext.isEmpty())
    return false;
  for (const QString& entry : FList)
    if (SameTextAscii(entry, ext))
      return true;
  return false;
}
