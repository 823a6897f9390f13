#include "KnStressCurveList.h"

#include "KnFileUtils.h"
#include "KnTextFile.h"
#include "KnUtils.h"

namespace
{

std::unique_ptr<TKStressCurveList> GStressCurveList;

// The header block of an input file; its program name and version are not tested here.
void SkipInputFileHeader(TKTextReader& reader)
{
  QString programName;
  int version = 0;
  ReadInputFileHeader(reader, programName, version);
}

// Reads the count line of table Name and checks that the points it announces fit in the
// rest of the input (one line at least per point), before anything is allocated for them.
TStressCurveCountLine ReadCountLine(TKTextReader& reader, const QString& name)
{
  const int line = reader.LineNumber();
  const TStressCurveCountLine counts = ParseStressCurveCountLine(reader.ReadLine());
  const qsizetype left = reader.RemainingLineCount();
  if (counts.PointCount > left)
    throw EStressCurveError(
      QStringLiteral("Stress table \"%1\" in \"%2\", line %3: %4 points announced, but only %5 lines follow")
        .arg(name, reader.SourceName())
        .arg(line)
        .arg(counts.PointCount)
        .arg(left));
  return counts;
}

} // namespace

TStressCurveCountLine ParseStressCurveCountLine(const QString& Line)
{
  QStringList fields;
  SplitAtBlanks(Line, fields);
  TStressCurveCountLine counts;
  if (fields.size() > 0)
    counts.PointCount = StrToIntStrict(fields.at(0));
  if (fields.size() > 1)
    counts.ValueCount = StrToIntStrict(fields.at(1));
  if (fields.size() > 2 && fields.at(2) != QStringLiteral("="))
    counts.NumberOfTests = StrToIntStrict(fields.at(2));
  if (counts.PointCount < 0)
    throw EStressCurveError(QStringLiteral("Invalid number of points %1 in count line \"%2\"").arg(counts.PointCount).arg(Line));
  return counts;
}

QStringList ListStressCurveImportNames(const QString& FileName)
{
  TKTextReader reader = TKTextReader::FromFile(FileName);
  SkipInputFileHeader(reader);
  QStringList names;
  while (!reader.Eof())
  {
    const QString line = TrimText(reader.ReadLine());
    if (line.isEmpty() || line.startsWith(u'#') || line.contains(QStringLiteral("END OF FILE")))
      continue;
    names.append(line);
    const TStressCurveCountLine counts = ReadCountLine(reader, line);
    for (int i = 0; i < counts.PointCount; ++i)
      reader.ReadLine();
  }
  return names;
}

// --- TKStressCurveList ------------------------------------------------------------------------

TKStressCurveList::TKStressCurveList()
{
  SetDefaults();
}

TKStressCurveList::~TKStressCurveList() = default;

std::unique_ptr<TKObject> TKStressCurveList::CreateItem() const
{
  return CreateCurve();
}

std::unique_ptr<TKStressCurve> TKStressCurveList::CreateCurve() const
{
  return std::make_unique<TKStressCurve>();
}

int TKStressCurveList::AddNew(int SourceIndex)
{
  if (SourceIndex == -1)
    return Add(CreateItem());
  return Add(TKStressCurve::CreateCopy(GetCurve(SourceIndex)));
}

void TKStressCurveList::InsertNew(int Index)
{
  Insert(Index, TKStressCurve::CreateCopy(GetCurve(Index)));
}

void TKStressCurveList::SetDefaults()
{
  SetColumnDefaults();
  FMinPointCount = 2;
}

int TKStressCurveList::AddCurve(std::unique_ptr<TKStressCurve> Curve)
{
  if (!Curve)
    Curve = CreateCurve();
  return Add(std::move(Curve));
}

void TKStressCurveList::AddCopies(const TKStressCurveList& Source)
{
  // Copied first, so a list copied into itself does not see its own new items.
  std::vector<std::unique_ptr<TKStressCurve>> copies;
  for (int i = 0; i < Source.Count(); ++i)
    copies.push_back(TKStressCurve::CreateCopy(Source.GetCurve(i)));
  for (auto& copy : copies)
    Add(std::move(copy));
}

TKStressCurve* TKStressCurveList::GetCurve(int Index) const
{
  TKObject* item = GetItem(Index);
  auto* curve = dynamic_cast<TKStressCurve*>(item);
  if (item && !curve)
    throw EStressCurveError(QStringLiteral("Invalid class typecast: item %1 is not a stress table").arg(Index));
  return curve;
}

void TKStressCurveList::AssignList(const TKStressCurveList* Source)
{
  if (!Source || Source == this)
    return;
  FreeItems();
  AddCopies(*Source);
  AssignColumns(*Source);
  FMinPointCount = Source->FMinPointCount;
}

void TKStressCurveList::SetUsed(bool Value)
{
  for (int i = 0; i < Count(); ++i)
    GetCurve(i)->SetUsed(Value);
}

void TKStressCurveList::ImportCurves(const QString& FileName, const QStringList& Names)
{
  for (const QString& name : Names)
  {
    // Each name reads the file anew from its start.
    TKTextReader reader = TKTextReader::FromFile(FileName);
    SkipInputFileHeader(reader);
    bool found = false;
    while (!found && !reader.Eof())
      found = SameTextAscii(TrimText(reader.ReadLine()), name);
    if (!found)
      continue;

    const int countLine = reader.LineNumber();
    const TStressCurveCountLine counts = ReadCountLine(reader, name);
    if (counts.ValueCount != 2 && counts.ValueCount != 4)
      throw EStressCurveError(
        QStringLiteral("Stress table \"%1\" in \"%2\", line %3: %4 values per point; 2 or 4 expected")
          .arg(name, FileName)
          .arg(countLine)
          .arg(counts.ValueCount));

    std::unique_ptr<TKStressCurve> curve = CreateCurve();
    curve->SetName(name);
    curve->SetPointCount(counts.PointCount);
    curve->SetNumberOfTests(counts.NumberOfTests);
    for (int i = 0; i < counts.PointCount; ++i)
    {
      TStressPoint point;
      point.Sigma = reader.ReadDouble();
      point.Tau = reader.ReadDouble();
      if (counts.ValueCount == 4)
      {
        point.TauCharacteristic = reader.ReadDouble();
        point.TauMean = reader.ReadDouble();
      }
      else
      {
        point.TauCharacteristic = point.Tau;
        point.TauMean = point.Tau;
      }
      reader.SkipLine();
      curve->SetPoint(i, point);
    }
    AddCurve(std::move(curve));
    MakeNameUnique(Count() - 1);
  }
}

// --- The program-wide list ----------------------------------------------------------------------

TKStressCurveList& GlobalStressCurveList()
{
  return RequireGlobal(GStressCurveList, "GlobalStressCurveList");
}

void CreateGlobalStressCurveList()
{
  GStressCurveList = std::make_unique<TKStressCurveList>();
}

void FreeGlobalStressCurveList()
{
  if (GStressCurveList)
    GStressCurveList->FreeItems();
  GStressCurveList.reset();
}
