/*
 * Loads a text table of soil parameters and answers which soil combinations lie nearest to a given
 * cohesion and phi. The constructor resolves the file name and reads the file into FValues, a flat
 * array addressed through ValueIndex by main type, sub type, consistency, one of the value columns
 * and parameter. Entries that the file doesn't set stay at -1, and GetCohPhiList skips
 * combinations without both values. It returns display texts, which ParseCombination turns back
 * into the indices.
 */
#include "KnNEN9997TableCharacValuesSoilProperties.h"

#include "KnGlobals.h"

#include "KnFileUtils.h"
#include "KnFormatSettings.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>

using TTable = TKNEN9997TableCharacValuesSoilProperties;

// The position of a name is its table index, so the file names and the display names must keep the
// same order. The file names are matched while reading; the display names serve CombinationText
// and ParseCombination.
const std::array<const char*, TTable::MainTypeCount> TTable::MainTypeFileNames = {
  "Gravel", "Sand", "Loam", "Clay", "Peat", "BGravel", "BSand", "BLoam", "BClay", "BPeat"};
const std::array<const char*, TTable::MainTypeCount> TTable::MainTypeDisplayNames = {
  "Gravel", "Sand", "Loam", "Clay", "Peat", "BGravel", "BSand", "BLoam", "BClay", "BPeat"};
const std::array<const char*, TTable::SubTypeCount> TTable::SubTypeFileNames = {
  "SlightlySilty", "VerySilty", "Clean", "SlightlySandy", "VerySandy", "Organic", "NotPreloaded",
  "ModeratePreloaded"};
const std::array<const char*, TTable::SubTypeCount> TTable::SubTypeDisplayNames = {
  "slightly silty", "very silty", "clean", "slightly sandy", "very sandy", "organic", "not preloaded",
  "moderate preloaded"};
const std::array<const char*, TTable::ConsistencyCount> TTable::ConsistencyFileNames = {
  "Loose", "Moderate", "Stiff", "Weak", "ModStiff"};
const std::array<const char*, TTable::ConsistencyCount> TTable::ConsistencyDisplayNames = {
  "loose", "moderate", "stiff", "weak", "modstiff"};
// These positions are the parameter indices under which ReadTable stores values, so the constants
// used for lookup, such as ParamPhi and ParamCohesion, have to follow this order.
const std::array<const char*, TTable::ParameterCount> TTable::ParameterFileNames = {
  "GamDry", "GamWet", "qc", "Cp", "Cs", "Cc", "Ca", "Csw", "E", "Phi", "Cohesion", "Fundrained",
  "BeddingCon", "PreconKoppejanType", "POP", "Drained", "MatType", "Cv", "PermeabilityHorFactor",
  "PermHorAsFactor", "PermType", "StorageType", "PriCompIndex", "SecCompIndex", "SecCompRate"};

namespace
{

constexpr double Eps = 0.0001;

template <size_t N>
int FindName(const std::array<const char*, N>& names, const QString& name)
{
  for (size_t i = 0; i < N; ++i)
    if (SameTextAscii(QString::fromUtf8(names[i]), name))
      return int(i);
  return -1;
}

// Cuts the text before the next blank off Rest; both parts trimmed.
QString CutField(QString& rest)
{
  const qsizetype blank = rest.indexOf(u' ');
  QString field;
  if (blank < 0)
  {
    field = rest;
    rest.clear();
  }
  else
  {
    field = rest.left(blank);
    rest = TrimText(rest.mid(blank + 1));
  }
  return TrimText(field);
}

// One combination with its cohesion in C and its phi in P. OrderBy and NarrowTo take a pointer to
// either member, so the same code serves both passes.
struct TCandidate
{
  double C;
  double P;
  QString Text;
};

// Insertion into a new sequence: a candidate goes before the first placed one whose key is
// more than Eps above its own, so keys within Eps keep their relative order.
void OrderBy(std::vector<TCandidate>& items, double TCandidate::*key)
{
  std::vector<TCandidate> placed;
  placed.reserve(items.size());
  for (const TCandidate& item : items)
  {
    auto at = placed.begin();
    // Stepping past keys that are equal within Eps is what keeps the order. Keys 5, 3, 3.00005
    // become 3, 3.00005, 5, while 3.00005 followed by 3 stays as it is.
    while (at != placed.end() && !((*at).*key - item.*key > Eps))
      ++at;
    placed.insert(at, item);
  }
  items = std::move(placed);
}

// Keeps the candidates whose key is nearest to Target (both sides of it on a tie).
void NarrowTo(std::vector<TCandidate>& items, double TCandidate::*key, double target)
{
  if (items.empty())
    return;
  double best = items.front().*key;
  // A key replaces the best one when it is closer by more than Eps. For keys 0, 5, 10 and target
  // 7.5 the best is 5 at distance 2.5; 10 is equally far and is kept by the second loop. For
  // target 6 just 5 remains.
  for (size_t i = 1; i < items.size(); ++i)
    if (std::fabs(items[i].*key - target) < std::fabs(best - target) - Eps)
      best = items[i].*key;
  const double bestDistance = std::fabs(best - target);
  std::vector<TCandidate> kept;
  for (const TCandidate& item : items)
    if (std::fabs(std::fabs(item.*key - target) - bestDistance) < Eps)
      kept.push_back(item);
  items = std::move(kept);
}

} // namespace

TTable::TKNEN9997TableCharacValuesSoilProperties(const QString& fileName)
  : FValues(size_t(MainTypeCount) * SubTypeCount * ConsistencyCount * WhichCount * ParameterCount, -1.0)
{
  // The name must be settled first, since both the error prefix and the reading use it. FValues
  // already has its full size by then, filled with -1.
  FFileName = ResolveFileName(fileName, CommonFilesFolder(), QCoreApplication::applicationDirPath());
  FErrorPrefix = QStringLiteral("Error reading ") + FFileName;
  ReadTable();
}

// An empty name selects the default file in the common folder. A chosen file that doesn't exist,
// even one named by the caller, is replaced by the default file in the program folder, and that
// result isn't tested for existence.
QString TTable::ResolveFileName(const QString& fileName, const QString& commonFilesFolder,
                                const QString& programFolder)
{
  QString chosen = fileName;
  if (chosen.isEmpty() && !commonFilesFolder.isEmpty())
    chosen = QDir(commonFilesFolder).filePath(DefaultFileBaseName());
  if (chosen.isEmpty() || !QFileInfo::exists(chosen))
    chosen = QDir(programFolder).filePath(DefaultFileBaseName());
  return chosen;
}

QString TTable::CommonFilesFolder()
{
  return HasAppGlobals() ? AppGlobals().GetCommonFilesFolder() : QString();
}

void TTable::ReadTable()
{
  FLoaded = false;
  TKDecimalSeparatorGuard separator(u'.');
  const QFileInfo info(FFileName);
  // A missing or empty file isn't an error: the table stays unloaded and GetCohPhiList returns an
  // empty list.
  if (!info.exists() || (info.isFile() && info.size() == 0))
    return;

  int lineCount = 0;
  try
  {
    TKTextReader reader = TKTextReader::FromFile(FFileName);
    QString programName;
    int version = 0;
    // The header reader also updates lineCount, so that an error message gives the position in the
    // whole file.
    ReadInputFileHeaderCounted(reader, programName, version, lineCount);
    while (!reader.Eof())
    {
      QString line = reader.ReadLine();
      ++lineCount;
      line = TrimText(line);
      if (line.isEmpty() || line.startsWith(u'#'))
        continue;
      // The fields are cut in file order: three names, the parameter and two values. Each call
      // shortens the line, so the calls can't be reordered. Text after the sixth field is ignored.
      const QString mainText = CutField(line);
      const QString subText = CutField(line);
      const QString consistencyText = CutField(line);
      const QString paramText = CutField(line);
      const double value1 = StrToFloatStrict(CutField(line), u'.');
      const double value2 = StrToFloatStrict(CutField(line), u'.');
      const int main = FindName(MainTypeFileNames, mainText);
      const int sub = FindName(SubTypeFileNames, subText);
      const int consistency = FindName(ConsistencyFileNames, consistencyText);
      if (main < 0 || sub < 0 || consistency < 0)
        throw ETable1Error(FErrorPrefix);
      const int param = FindName(ParameterFileNames, paramText);
      if (param < 0)
        throw ETable1Error(QStringLiteral("Unknown parameter: ") + paramText);
      // The two columns go to positions 0 and 1 of the same parameter. A later line for the same
      // combination and parameter overwrites the earlier one.
      SetValue(main, sub, consistency, 0, param, value1);
      SetValue(main, sub, consistency, 1, param, value2);
    }
    // Set after the last line has been read, so a table that failed halfway doesn't count as
    // loaded.
    FLoaded = true;
  }
  catch (const std::exception& e)
  {
    // Standard exceptions from the header, the number parsing or the checks above end up here and
    // gain the file name and line number.
    throw ETable1Error(QStringLiteral("Error reading %1\r\nLine %2\r\n%3")
                         .arg(FFileName)
                         .arg(lineCount)
                         .arg(ExceptionMessage(e)));
  }
}

int TTable::ValueIndex(int main, int sub, int consistency, int which, int param)
{
  // Each index is checked separately because a wrong one could still land inside the array: sub
  // type 8 of main type 0 would address sub type 0 of main type 1.
  if (main < 0 || main >= MainTypeCount || sub < 0 || sub >= SubTypeCount || consistency < 0 ||
      consistency >= ConsistencyCount || which < 0 || which >= WhichCount || param < 0 ||
      param >= ParameterCount)
    throw ETable1Error(QStringLiteral("Table index out of range (%1, %2, %3, %4, %5)")
                         .arg(main)
                         .arg(sub)
                         .arg(consistency)
                         .arg(which)
                         .arg(param));
  // The parameter varies fastest and the main type slowest. Main 1, sub 2, consistency 0 is
  // combination (1 × 8 + 2) × 5 + 0 = 50, counted from 0.
  return (((main * SubTypeCount + sub) * ConsistencyCount + consistency) * WhichCount + which) *
           ParameterCount +
         param;
}

void TTable::SetValue(int main, int sub, int consistency, int which, int param, double value)
{
  FValues[size_t(ValueIndex(main, sub, consistency, which, param))] = value;
}

double TTable::GetValue(int main, int sub, int consistency, int which, int param) const
{
  return FValues[size_t(ValueIndex(main, sub, consistency, which, param))];
}

// The indices aren't checked here, so callers must pass valid ones. Indices 1, 2, 0 give "Sand,
// clean, loose", the form that ParseCombination reads.
QString TTable::CombinationText(int main, int sub, int consistency)
{
  return QString::fromUtf8(MainTypeDisplayNames[size_t(main)]) + QStringLiteral(", ") +
         QString::fromUtf8(SubTypeDisplayNames[size_t(sub)]) + QStringLiteral(", ") +
         QString::fromUtf8(ConsistencyDisplayNames[size_t(consistency)]);
}

// Cohesion comes first and phi decides among what is left. With (0, 30), (0, 35) and (5, 32),
// asking for cohesion 1 and phi 32 keeps the two with cohesion 0 and then returns the one with phi
// 30, although the third matches phi exactly.
QStringList TTable::GetCohPhiList(int which, double cohesion, double phi) const
{
  QStringList result;
  if (!FLoaded)
    return result;
  std::vector<TCandidate> candidates;
  for (int main = 0; main < MainTypeCount; ++main)
    for (int sub = 0; sub < SubTypeCount; ++sub)
      for (int consistency = 0; consistency < ConsistencyCount; ++consistency)
      {
        const double c = GetValue(main, sub, consistency, which, ParamCohesion);
        const double p = GetValue(main, sub, consistency, which, ParamPhi);
        // Drops the -1 of unset entries while letting a true zero through.
        if (c > -Eps && p > -Eps)
          candidates.push_back({c, p, CombinationText(main, sub, consistency)});
      }
  if (candidates.empty())
    return result;
  OrderBy(candidates, &TCandidate::C);
  NarrowTo(candidates, &TCandidate::C, cohesion);
  // Sorting again puts the result in ascending phi; equal values keep the order of the cohesion
  // pass.
  OrderBy(candidates, &TCandidate::P);
  NarrowTo(candidates, &TCandidate::P, phi);
  for (const TCandidate& candidate : candidates)
    result.append(candidate.Text);
  return result;
}

// Splits at the first two commas and leaves the rest, further commas included, to the consistency.
// A missing part becomes an empty text and is reported as an unknown type.
void TTable::ParseCombination(const QString& text, int& main, int& sub, int& consistency)
{
  QString rest = text;
  QString mainText;
  QString subText;
  qsizetype comma = rest.indexOf(u',');
  if (comma < 0)
  {
    mainText = rest;
    rest.clear();
  }
  else
  {
    mainText = rest.left(comma);
    rest = rest.mid(comma + 1);
  }
  comma = rest.indexOf(u',');
  if (comma < 0)
  {
    subText = rest;
    rest.clear();
  }
  else
  {
    subText = rest.left(comma);
    rest = rest.mid(comma + 1);
  }
  mainText = TrimText(mainText);
  subText = TrimText(subText);
  const QString consistencyText = TrimText(rest);

  const int foundMain = FindName(MainTypeDisplayNames, mainText);
  if (foundMain < 0)
    throw ETable1Error(QStringLiteral("Unknown main soil type: ") + mainText);
  const int foundSub = FindName(SubTypeDisplayNames, subText);
  if (foundSub < 0)
    throw ETable1Error(QStringLiteral("Unknown sub soil type: ") + subText);
  const int foundConsistency = FindName(ConsistencyDisplayNames, consistencyText);
  if (foundConsistency < 0)
    throw ETable1Error(QStringLiteral("Unknown consistency type: ") + consistencyText);
  // The results are assigned after the three lookups have succeeded, so a failed parse leaves the
  // caller's variables unchanged.
  main = foundMain;
  sub = foundSub;
  consistency = foundConsistency;
}

// Main type 6, BSand, gives 6 % 5 = 1, the same as Sand. The range check also stops negative
// numbers, which would otherwise wrap around in the uint8_t.
uint8_t TTable::MainTypeToSoilType(int main)
{
  if (main < 0 || main >= MainTypeCount)
    throw ETable1Error(QStringLiteral("Unknown main soil type: %1").arg(main));
  // The B types follow the five plain types in the same order.
  return uint8_t(main % 5);
}
