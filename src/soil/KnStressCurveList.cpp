#include "KnStressCurveList.h"

#include "KnFileUtils.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <QHash>
#include <limits>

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
TStressCurveCountLine ReadCountLine(TKTextReader& reader, const QString& name, int line)
{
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

// Appends curves to a list with names made unique as MakeNameUnique makes them (a " (n)"
// suffix one above the highest of the same base, ASCII case ignored), keeping the highest
// suffix per base so that many tables are named in one pass over the list.
class TKUniqueNamer
{
public:
  explicit TKUniqueNamer(TKStressCurveList& list) : FList(list)
  {
    for (int i = 0; i < list.Count(); ++i)
      Note(list.GetCurve(i)->Name());
  }

  void AppendUnique(std::unique_ptr<TKStressCurve> curve)
  {
    const QString name = curve->Name();
    const int index = FList.AddCurve(std::move(curve));
    const auto highest = FHighest.constFind(LowerCaseAscii(RemoveNameSuffix(name)));
    if (name.isEmpty() || (highest != FHighest.cend() && *highest == std::numeric_limits<int>::max()))
      FList.MakeNameUnique(index); // the rare cases the list's own rule settles
    else if (highest != FHighest.cend())
      FList.GetCurve(index)->SetName(RemoveNameSuffix(name) + QStringLiteral(" (%1)").arg(*highest + 1));
    Note(FList.GetCurve(index)->Name());
  }

private:
  void Note(const QString& name)
  {
    const QString key = LowerCaseAscii(RemoveNameSuffix(name));
    auto highest = FHighest.find(key);
    if (highest == FHighest.end())
      highest = FHighest.insert(key, -1);
    *highest = std::max(*highest, GetNameSuffixNumber(name));
  }

  TKStressCurveList& FList;
  QHash<QString, int> FHighest;
};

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
    const TStressCurveCountLine counts = ReadCountLine(reader, line, reader.LineNumber());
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

// Reads the named tables of an import file and hands each to Take, in the order of Names.
static void ReadStressCurveImport(const QString& FileName, const QStringList& Names,
                                  const std::function<void(std::unique_ptr<TKStressCurve>)>& Take,
                                  const TKStressCurveList& Maker)
{
  if (Names.isEmpty())
    return;
  // The file is read once. Every line after the header may be a table name: the first line
  // equal to a name (ASCII case ignored) starts its table, for every name asked.
  TKTextReader reader = TKTextReader::FromFile(FileName);
  SkipInputFileHeader(reader);
  QHash<QString, int> firstByName;
  firstByName.reserve(reader.RemainingLineCount());
  while (!reader.Eof())
  {
    const int line = reader.LineNumber();
    const QString key = LowerCaseAscii(TrimText(reader.ReadLine()));
    if (!firstByName.contains(key))
      firstByName.insert(key, line);
  }

  for (const QString& name : Names)
  {
    const auto at = firstByName.constFind(LowerCaseAscii(name));
    if (at == firstByName.cend())
      continue;
    TKTextReader& table = reader;
    table.SeekLine(*at + 1);
    const int countLine = table.LineNumber();
    const TStressCurveCountLine counts = ReadCountLine(table, name, countLine);
    if (counts.ValueCount != 2 && counts.ValueCount != 4)
      throw EStressCurveError(
        QStringLiteral("Stress table \"%1\" in \"%2\", line %3: %4 values per point; 2 or 4 expected")
          .arg(name, FileName)
          .arg(countLine)
          .arg(counts.ValueCount));

    std::unique_ptr<TKStressCurve> curve = Maker.CreateCurve();
    curve->SetName(name);
    curve->SetPointCount(counts.PointCount);
    curve->SetNumberOfTests(counts.NumberOfTests);
    for (int i = 0; i < counts.PointCount; ++i)
    {
      TStressPoint point;
      point.Sigma = table.ReadDouble();
      point.Tau = table.ReadDouble();
      if (counts.ValueCount == 4)
      {
        point.TauCharacteristic = table.ReadDouble();
        point.TauMean = table.ReadDouble();
      }
      else
      {
        point.TauCharacteristic = point.Tau;
        point.TauMean = point.Tau;
      }
      table.SkipLine();
      curve->SetPoint(i, point);
    }
    Take(std::move(curve));
  }
}

void TKStressCurveList::ImportCurves(const QString& FileName, const QStringList& Names)
{
  TKUniqueNamer namer(*this);
  ReadStressCurveImport(FileName, Names, [this, &namer](std::unique_ptr<TKStressCurve> curve) {
    namer.AppendUnique(std::move(curve));
  }, *this);
}

std::vector<std::unique_ptr<TKStressCurve>> TKStressCurveList::ReadImportCurves(const QString& FileName,
                                                                              const QStringList& Names) const
{
  std::vector<std::unique_ptr<TKStressCurve>> curves;
  ReadStressCurveImport(FileName, Names, [&curves](std::unique_ptr<TKStressCurve> curve) {
    curves.push_back(std::move(curve));
  }, *this);
  return curves;
}

void TKStressCurveList::AppendWithUniqueNames(std::vector<std::unique_ptr<TKStressCurve>> Curves)
{
  TKUniqueNamer namer(*this);
  for (auto& curve : Curves)
    namer.AppendUnique(std::move(curve));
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
