/*
 * Finds the creating program and its version in the header lines and refuses a file that does not
 * fit. Read drives this: ParseCreatedBy stores name and version, IsOlderThan and IsNewerThan test
 * the version against the window, and last the name is looked up in FAcceptedNames. Window and
 * names must be set before Read; with an empty name list no file is accepted.
 */
#include "KnHeading.h"

#include "KnFileUtils.h"
#include "KnStrings.h"
#include "KnTextFile.h"
#include "KnUtils.h"

namespace
{
// Major and minor of a version text; -1 for a missing or non-numeric part.
void MajorMinor(const QString& text, int& major, int& minor)
{
  major = minor = -1;
  try
  {
    const TKVersionParts parts = ParseVersionText(text);
    major = parts.Major;
    minor = parts.Minor;
  }
  catch (const EConvertError&)
  {
  }
}

QString CutAtBlank(const QString& text)
{
  const qsizetype blank = text.indexOf(u' ');
  return blank < 0 ? text : text.left(blank);
}
} // namespace

TKHeading::TKHeading() = default;
TKHeading::~TKHeading() = default;

void TKHeading::ParseCreatedBy(const QString& upperLine)
{
  const QLatin1String createdBy("CREATED BY");
  const QLatin1String versionTag("VERSION");
  const qsizetype pos = upperLine.indexOf(createdBy);
  QString rest = upperLine.mid(pos + createdBy.size() + 1);
  qsizetype skip = 0;
  while (skip < rest.size() && (rest[skip] == u' ' || rest[skip] == u':'))
    ++skip;
  rest = rest.mid(skip);
  const qsizetype v = rest.indexOf(versionTag);
  FProgramNameRead = CutAtBlank(TrimText(v < 0 ? rest : rest.left(v)));
  FVersionRead.clear();
  if (v < 0)
    return;
  const QString version = CutAtBlank(TrimText(rest.mid(v + versionTag.size() + 1)));
  const qsizetype firstDot = version.indexOf(u'.');
  const qsizetype secondDot = firstDot < 0 ? -1 : version.indexOf(u'.', firstDot + 1);
  FVersionRead = secondDot < 0 ? version : version.left(secondDot);
}

void TKHeading::Read(TKTextReader& f)
{
  FProgramNameRead = QStringLiteral("Unknown");
  FVersionRead.clear();
  // A "CREATED BY" or marker text within these first six lines goes unnoticed.
  for (int i = 0; i < 6 && !f.Eof(); ++i)
    f.ReadLine();
  while (!f.Eof())
  {
    const QString line = f.ReadLine();
    const QString upper = UpperCaseAscii(line);
    if (upper.contains(QLatin1String("CREATED BY")))
      ParseCreatedBy(upper);
    if (line.contains(QLatin1String(HeaderMarkerEdge)))
      break;
  }
  if (f.Eof())
    throw THeadingException(EnglishText(SHeaderReadError));
  const QString selectOther = u'\n' + EnglishText(SSelectOtherFile);
  // A file without a readable version passes both version tests, as an unknown part is neither
  // older nor newer; the name check still applies.
  if (IsOlderThan(FMinVersion))
    throw THeadingException(EnglishText(SFileVersionTooOld) + selectOther);
  if (IsNewerThan(FMaxVersion))
    throw THeadingException(EnglishText(SFileVersionTooNew) + selectOther);
  for (const QString& name : FAcceptedNames)
    if (SameTextAscii(name, FProgramNameRead))
      return;
  throw THeadingException(EnglishText(SUnknownInputFileFormat));
}

bool TKHeading::IsNewerThan(const QString& version) const
{
  int majorRead, minorRead, major, minor;
  MajorMinor(FVersionRead, majorRead, minorRead);
  MajorMinor(version, major, minor);
  // The minor part decides only between equal majors, and numbers are compared, not text: 5.10 is
  // newer than 5.9.
  if (majorRead == major)
    return IsKnownGreater(minorRead, minor);
  return IsKnownGreater(majorRead, major);
}

bool TKHeading::IsOlderThan(const QString& version) const
{
  int majorRead, minorRead, major, minor;
  MajorMinor(FVersionRead, majorRead, minorRead);
  MajorMinor(version, major, minor);
  if (majorRead == major)
    return IsKnownLess(minorRead, minor);
  return IsKnownLess(majorRead, major);
}

int TKHeading::GetMajorVersion() const
{
  int major, minor;
  MajorMinor(FVersionRead, major, minor);
  return major;
}

int TKHeading::GetMinorVersion() const
{
  int major, minor;
  MajorMinor(FVersionRead, major, minor);
  return minor;
}
