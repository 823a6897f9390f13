/*
 * Keeps an ini file in memory as sections of lines, so that edits preserve comments and order.
 * LoadFromLines splits the text, the read methods look names up through FindSection and FindKey,
 * WriteString changes or adds lines, and Lines turns everything back into text. Both lookups use
 * hash tables of positions in the vectors, so a change that moves key lines or sections must bring
 * those tables up to date. Edits stay in memory until SaveToFile or UpdateFile is called.
 */
#include "KnIniFile.h"

#include "KnTextFile.h"
#include "KnUtils.h"

#include <QFileInfo>
#include <QLocale>

namespace
{
QString Unquote(const QString& value)
{
  // The size check keeps a lone quote character from counting as its own pair. At most one pair
  // goes: ""x"" gives "x".
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    return value.mid(1, value.size() - 2);
  return value;
}

bool HoldsLineBreak(const QString& text)
{
  return text.contains(u'\n') || text.contains(u'\r');
}

// A key line whose key starts with ';' reads back as a comment, one starting with '[' as a
// section header once its value ends with ']'.
bool KeyReadsAsOtherLine(const QString& key)
{
  return key.startsWith(u';') || key.startsWith(u'[');
}

// Reading trims a value and drops a pair of enclosing quotes; a value that would lose
// something that way is written enclosed in quotes, so it reads back unchanged.
QString ValueAsWritten(const QString& value)
{
  if (TrimText(value) != value || Unquote(value) != value)
    return u'"' + value + u'"';
  return value;
}
} // namespace

// KeyLines holds positions in Lines, so it must be rebuilt or extended whenever key lines are
// added, removed or moved.
void TKIniFile::TSection::IndexKeys()
{
  KeyLines.clear();
  for (size_t i = 0; i < Lines.size(); ++i)
    if (!Lines[i].Key.isEmpty())
    {
      const QString name = LowerCaseAscii(Lines[i].Key);
      if (!KeyLines.contains(name)) // the first of equal keys is the one read and written
        KeyLines.insert(name, int(i));
    }
}

TKIniFile::TKIniFile() = default;

// The name is kept even when the file is missing, so UpdateFile has a target later.
TKIniFile::TKIniFile(const QString& fileName) : FFileName(fileName)
{
  if (QFileInfo::exists(fileName))
    LoadFromFile(fileName);
}

TKIniFile::~TKIniFile() = default;

void TKIniFile::LoadFromFile(const QString& fileName)
{
  // Read first, so that a failed read leaves the name and the sections as they were.
  const QStringList lines = ReadTextFileLines(fileName);
  FFileName = fileName;
  LoadFromLines(lines);
}

void TKIniFile::LoadFromLines(const QStringList& lines)
{
  FSections.clear();
  // Lines ahead of the first header land in this nameless section. It is not indexed, so its keys
  // cannot be read or changed by name, but Lines still writes them back.
  FSections.push_back(TSection());
  for (const QString& raw : lines)
  {
    const QString line = TrimText(raw);
    if (line.startsWith(u'[') && line.endsWith(u']'))
    {
      TSection section;
      section.Name = TrimText(line.mid(1, line.size() - 2));
      section.HasHeader = true;
      FSections.push_back(section);
      continue;
    }
    TLine entry;
    const qsizetype eq = line.indexOf(u'=');
    // "a=b=c" gives key "a" and value "b=c"; "=x" and ";a=b" give no key and are kept as text.
    if (eq > 0 && !line.startsWith(u';'))
    {
      entry.Key = TrimText(line.left(eq));
      entry.Value = TrimText(line.mid(eq + 1));
    }
    // The untrimmed line is kept, so the indentation of comments survives. Key lines are rebuilt
    // from key and value, which drops blanks around '='.
    if (entry.Key.isEmpty())
      entry.Text = raw;
    FSections.back().Lines.push_back(entry);
  }
  for (TSection& section : FSections)
    section.IndexKeys();
  IndexSections();
}

void TKIniFile::IndexSections()
{
  FSectionIndex.clear();
  // HasHeader is tested rather than position 0, because an ini filled only through WriteString has
  // no nameless section.
  for (size_t i = 0; i < FSections.size(); ++i)
    if (FSections[i].HasHeader)
    {
      const QString key = LowerCaseAscii(FSections[i].Name);
      if (!FSectionIndex.contains(key))
        FSectionIndex.insert(key, int(i));
    }
}

QStringList TKIniFile::Lines() const
{
  QStringList lines;
  for (const TSection& section : FSections)
  {
    if (section.HasHeader)
      lines.append(u'[' + section.Name + u']');
    for (const TLine& line : section.Lines)
      lines.append(line.Key.isEmpty() ? line.Text : line.Key + u'=' + line.Value);
  }
  return lines;
}

void TKIniFile::SaveToFile(const QString& fileName) const
{
  WriteTextFileLines(fileName, Lines());
}

void TKIniFile::UpdateFile() const
{
  if (FFileName.isEmpty())
    throw EIniFileError(QStringLiteral("The ini file has no file name to be saved to."));
  SaveToFile(FFileName);
}

int TKIniFile::FindSection(const QString& section) const
{
  const auto found = FSectionIndex.constFind(LowerCaseAscii(TrimText(section)));
  return found == FSectionIndex.constEnd() ? -1 : *found;
}

int TKIniFile::FindKey(const TSection& section, const QString& key) const
{
  const auto found = section.KeyLines.constFind(LowerCaseAscii(TrimText(key)));
  return found == section.KeyLines.cend() ? -1 : found.value();
}

bool TKIniFile::SectionExists(const QString& section) const
{
  return FindSection(section) >= 0;
}

bool TKIniFile::ValueExists(const QString& section, const QString& key) const
{
  const int s = FindSection(section);
  return s >= 0 && FindKey(FSections[size_t(s)], key) >= 0;
}

QStringList TKIniFile::ReadSections() const
{
  // A repeated section name is listed each time it occurs, though only the first such section can
  // be read.
  QStringList names;
  for (const TSection& section : FSections)
    if (section.HasHeader)
      names.append(section.Name);
  return names;
}

QStringList TKIniFile::ReadSection(const QString& section) const
{
  QStringList keys;
  const int s = FindSection(section);
  if (s >= 0)
    for (const TLine& line : FSections[size_t(s)].Lines)
      if (!line.Key.isEmpty())
        keys.append(line.Key);
  return keys;
}

QString TKIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
  const int s = FindSection(section);
  if (s < 0)
    return defaultValue;
  const int k = FindKey(FSections[size_t(s)], key);
  if (k < 0)
    return defaultValue;
  // Value holds the text as it stands in the file, quotes included. They come off only here, so
  // Lines writes them back unchanged.
  return Unquote(FSections[size_t(s)].Lines[size_t(k)].Value);
}

int TKIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
  int value = 0;
  return TryStrToInt(ReadString(section, key, QString()), value) ? value : defaultValue;
}

bool TKIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
  const QString text = ReadString(section, key, QString());
  int value = 0;
  // Integers are tried first: "2" is True and "0" is False, while "yes" gives the default.
  if (TryStrToInt(text, value))
    return value != 0;
  if (SameTextAscii(text, QStringLiteral("true")))
    return true;
  if (SameTextAscii(text, QStringLiteral("false")))
    return false;
  return defaultValue;
}

double TKIniFile::ReadFloat(const QString& section, const QString& key, double defaultValue) const
{
  double value = 0;
  return TryStrToFloat(ReadString(section, key, QString()), value, u'.') ? value : defaultValue;
}

void TKIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
  const QString sectionName = TrimText(section);
  const QString keyName = TrimText(key);
  // All checks come before the first change, so a raised EIniFileError leaves the ini as it was.
  if (sectionName.isEmpty() || keyName.isEmpty() || keyName.contains(u'=') || sectionName.contains(u']') ||
      KeyReadsAsOtherLine(keyName) || HoldsLineBreak(sectionName) || HoldsLineBreak(keyName) ||
      HoldsLineBreak(value))
    throw EIniFileError(QStringLiteral("Cannot write [%1] %2: the name or value would break the ini file.")
                          .arg(section, key));
  const QString written = ValueAsWritten(value);
  int s = FindSection(sectionName);
  if (s < 0)
  {
    TSection added;
    added.Name = sectionName;
    added.HasHeader = true;
    FSections.push_back(added);
    s = int(FSections.size()) - 1;
    // Appending moves no other section, so one new entry keeps the index right.
    FSectionIndex.insert(LowerCaseAscii(sectionName), s);
  }
  // Taken after push_back, which may move the sections in memory and would leave an earlier
  // reference dangling.
  TSection& target = FSections[size_t(s)];
  const int k = FindKey(target, keyName);
  if (k >= 0)
  {
    target.Lines[size_t(k)].Value = written;
    return;
  }
  // A new key follows the section's last key, ahead of blank lines that separate sections.
  size_t insertAt = target.Lines.size();
  // With lines "a=1", "b=2" and a blank one, insertAt goes from 3 to 2, and the blank line ends up
  // below the new key. A comment stops the scan, so a trailing comment stays above the new key.
  while (insertAt > 0 && target.Lines[insertAt - 1].Key.isEmpty() && TrimText(target.Lines[insertAt - 1].Text).isEmpty())
    --insertAt;
  TLine line;
  line.Key = keyName;
  line.Value = written;
  target.Lines.insert(target.Lines.begin() + qsizetype(insertAt), line);
  // Only the blank lines after insertAt moved; no key line did.
  target.KeyLines.insert(LowerCaseAscii(keyName), int(insertAt));
}

void TKIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
  WriteString(section, key, QString::number(value));
}

void TKIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TKIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
  // Writes the shortest form that reads back as the same double: 0.1 becomes "0.1".
  // QString::number uses '.' whatever the locale, which is the separator ReadFloat expects.
  WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool TKIniFile::DeleteKey(const QString& section, const QString& key)
{
  const int s = FindSection(section);
  if (s < 0)
    return false;
  TSection& target = FSections[size_t(s)];
  const int k = FindKey(target, key);
  if (k < 0)
    return false;
  target.Lines.erase(target.Lines.begin() + k);
  // The lines after the erased one moved up, so their positions are rebuilt. With "a=1" and "a=2"
  // in the section, deleting "a" makes the second one the value that is read.
  target.IndexKeys();
  return true;
}

bool TKIniFile::EraseSection(const QString& section)
{
  const int s = FindSection(section);
  if (s < 0)
    return false;
  // Comments and blank lines inside the section go with it.
  FSections.erase(FSections.begin() + s);
  // The sections after it moved up; a later section of the same name is found now.
  IndexSections();
  return true;
}
