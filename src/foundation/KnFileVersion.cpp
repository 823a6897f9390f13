/*
 * Holds the version section as raw text lines and splits them at '=' when a name or number is
 * needed. LoadFromFile searches for the start tag and hands the same reader to ReadEntries, which
 * collects lines up to the end tag and then renames former program names. CompareWith looks up
 * each of its own entries in another set through GetVersionNumber. One program-wide instance lives
 * in GFileVersion and must be created before GlobalFileVersion is called.
 */
#include "KnFileVersion.h"

#include "KnStrings.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <memory>

namespace
{
std::unique_ptr<TKFileVersion> GFileVersion;

QString EntryName(const QString& entry)
{
  const qsizetype eq = entry.indexOf(u'=');
  return eq < 0 ? entry : entry.left(eq);
}

// Replaces every occurrence of From by To, ASCII case ignored.
QString ReplaceAllAscii(const QString& text, const QString& from, const QString& to)
{
  // An empty From would match at every position without moving start on, so the loop would never
  // end.
  if (from.isEmpty())
    return text;
  const QString upperText = UpperCaseAscii(text);
  const QString upperFrom = UpperCaseAscii(from);
  QString result;
  qsizetype start = 0;
  for (;;)
  {
    // Positions found in the upper-cased copy are used to cut the original, so upper-casing must
    // not change the length.
    const qsizetype pos = upperText.indexOf(upperFrom, start);
    if (pos < 0)
      break;
    result += text.mid(start, pos - start) + to;
    start = pos + from.size();
  }
  return result + text.mid(start);
}
} // namespace

TKFileVersion::TKFileVersion()
  : FStartTag(QStringLiteral("[VERSION]")), FEndTag(QStringLiteral("[END OF VERSION]"))
{
  InitAliases();
}

TKFileVersion::~TKFileVersion() = default;

void TKFileVersion::AddEntry(const QString& name, int number)
{
  FEntries.append(name + u'=' + QString::number(number));
}

void TKFileVersion::SetTags(const QString& startTag, const QString& endTag)
{
  FStartTag = startTag;
  FEndTag = endTag;
}

int TKFileVersion::GetVersionNumber(const QString& name) const
{
  for (const QString& entry : FEntries)
  {
    const qsizetype eq = entry.indexOf(u'=');
    // The first matching entry wins. The name is compared untrimmed, so 'Brackwell =5' is not
    // found as 'Brackwell'.
    if (eq >= 0 && SameTextAscii(entry.left(eq), name))
      return StrToIntStrict(entry.mid(eq + 1));
  }
  return -1;
}

void TKFileVersion::LoadFromFile(const QString& fileName)
{
  FEntries.clear();
  TKTextReader reader = TKTextReader::FromFile(fileName);
  while (!reader.Eof())
  {
    if (TrimText(reader.ReadLine()) == FStartTag)
    {
      if (!reader.Eof())
        ReadEntries(reader);
      return;
    }
  }
}

void TKFileVersion::ReadEntries(TKTextReader& reader)
{
  FEntries.clear();
  bool endFound = false;
  while (!reader.Eof())
  {
    const QString line = reader.ReadLine();
    if (TrimText(line) == FEndTag)
    {
      endFound = true;
      break;
    }
    FEntries.append(line);
  }
  // Runs before the check, so after an exception the entries read so far remain in the set,
  // already renamed.
  ApplyAliases();
  // An end tag on the last line closes a complete section; only a missing end tag or an
  // empty section is an error.
  if (!endFound || FEntries.isEmpty())
    throw EFileVersionError(EnglishText(SFileVersionSectionError));
}

int TKFileVersion::CompareWith(const TKFileVersion& other) const
{
  bool older = false;
  bool newer = false;
  for (const QString& entry : FEntries)
  {
    const qsizetype eq = entry.indexOf(u'=');
    const int number = StrToIntStrict(eq < 0 ? QString() : entry.mid(eq + 1));
    // A name Other lacks gives -1, so a number of 0 or more counts as newer. With A=5, B=3 against
    // A=6, B=2 both flags are set and older wins: the result is 1.
    const int otherNumber = other.GetVersionNumber(EntryName(entry));
    if (number < otherNumber)
      older = true;
    if (otherNumber < number)
      newer = true;
  }
  if (older)
    return 1;
  return newer ? -1 : 0;
}

void TKFileVersion::AddAlias(const QString& oldName, const QString& newName)
{
  FAliases.push_back({oldName, newName});
}

void TKFileVersion::InitAliases()
{
  FAliases.clear();
  AddAlias(QStringLiteral("Rovenna"), QStringLiteral("Brackwell"));
  AddAlias(QStringLiteral("Galdric"), QStringLiteral("Tamsford"));
  AddAlias(QStringLiteral("Tervane"), QStringLiteral("Ulverin"));
  AddAlias(QStringLiteral("Ferrow"), QStringLiteral("Pennacott"));
  AddAlias(QStringLiteral("Hobarth"), QStringLiteral("Corvanne"));
  AddAlias(QStringLiteral("Lynchet"), QStringLiteral("Ebbrook"));
}

QString TKFileVersion::FindAlias(const QString& name) const
{
  QString result;
  for (const TAlias& alias : FAliases)
    if (SameTextAscii(alias.OldName, name))
      result = alias.NewName;
  return result;
}

void TKFileVersion::ApplyAliases()
{
  for (QString& entry : FEntries)
  {
    const QString oldName = EntryName(entry);
    const QString newName = FindAlias(oldName);
    // The pattern includes the '=', so 'ROVENNA=5' becomes 'Brackwell=5'; an entry without '=' is
    // left as it is.
    if (!newName.isEmpty())
      entry = ReplaceAllAscii(entry, oldName + u'=', newName + u'=');
  }
}

TKFileVersion& GlobalFileVersion()
{
  return RequireGlobal(GFileVersion, "GlobalFileVersion");
}

bool HasGlobalFileVersion()
{
  return GFileVersion != nullptr;
}

void CreateGlobalFileVersion()
{
  // Destroys an existing instance, so references obtained earlier become invalid.
  GFileVersion = std::make_unique<TKFileVersion>();
}

void FreeGlobalFileVersion()
{
  GFileVersion.reset();
}
