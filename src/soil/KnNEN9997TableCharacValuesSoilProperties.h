#pragma once
// The table of characteristic soil values per soil type (main type, sub type, consistency),
// read from the text file "NEN6740Table1.dat". The material matching dialog creates one per
// use, looks values up and asks for the soil types nearest to a cohesion and friction angle.

#include "KnErrors.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

LITHOVA_DECLARE_ERROR(ETable1Error, EKError);

class TKNEN9997TableCharacValuesSoilProperties
{
public:
  static constexpr int MainTypeCount = 10;
  static constexpr int SubTypeCount = 8;
  static constexpr int ConsistencyCount = 5;
  static constexpr int WhichCount = 2;
  static constexpr int ParameterCount = 25;
  // The parameters the nearest-type search uses.
  static constexpr int ParamPhi = 9;
  static constexpr int ParamCohesion = 10;

  // Names as the file writes them and as lookups show them, by index.
  static const std::array<const char*, MainTypeCount> MainTypeFileNames;
  static const std::array<const char*, MainTypeCount> MainTypeDisplayNames;
  static const std::array<const char*, SubTypeCount> SubTypeFileNames;
  static const std::array<const char*, SubTypeCount> SubTypeDisplayNames;
  static const std::array<const char*, ConsistencyCount> ConsistencyFileNames;
  static const std::array<const char*, ConsistencyCount> ConsistencyDisplayNames;
  static const std::array<const char*, ParameterCount> ParameterFileNames;

  static QString DefaultFileBaseName() { return QStringLiteral("NEN6740Table1.dat"); }

  // Reads the table from FileName or, when it is empty, from the default location. A missing
  // or empty file leaves the table empty; a malformed one raises ETable1Error.
  explicit TKNEN9997TableCharacValuesSoilProperties(const QString& fileName = QString());

  // The file that is read: FileName when not empty, else the common files folder followed by
  // "NEN6740Table1.dat"; when that file does not exist, the same name in the program folder.
  static QString ResolveFileName(const QString& fileName, const QString& commonFilesFolder,
                                 const QString& programFolder);
  // The common files folder of the program globals; empty (so the program folder is used)
  // before the globals exist.
  static QString CommonFilesFolder();

  QString FileName() const { return FFileName; }
  bool Loaded() const { return FLoaded; }

  // The stored value, -1.0 when the file gives none. Indices outside their ranges raise
  // ETable1Error.
  double GetValue(int main, int sub, int consistency, int which, int param) const;
  // Display texts "main, sub, consistency" of the soil types whose cohesion is nearest to
  // Cohesion and, among those, whose friction angle is nearest to Phi (several on ties).
  QStringList GetCohPhiList(int which, double cohesion, double phi) const;
  // The indices of a display text made by GetCohPhiList.
  static void ParseCombination(const QString& text, int& main, int& sub, int& consistency);
  // The soil-type ordinal of the soil record for a main type (gravel 0, sand 1, loam 2,
  // clay 3, peat 4; the B types like their plain ones).
  static uint8_t MainTypeToSoilType(int main);

private:
  static QString CombinationText(int main, int sub, int consistency);
  void ReadTable();
  static int ValueIndex(int main, int sub, int consistency, int which, int param);
  void SetValue(int main, int sub, int consistency, int which, int param, double value);

  std::vector<double> FValues;
  bool FLoaded = false;
  QString FFileName;
  QString FErrorPrefix;
};
