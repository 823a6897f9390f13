#pragma once
// The project's stress tables, with one column configuration for all of them, the import of
// tables from a stress-table import file and the listing of the table names in such a file.

#include "KnList.h"
#include "KnStressCurve.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TKParameters;

// The count line of a table in an import file: up to three fields separated by blanks,
// N (points, default 2), V (values per point line, default 2) and X (number of tests,
// default 0; a third field "=" counts as absent). Fields beyond the third are ignored.
struct TStressCurveCountLine
{
  int PointCount = 2;
  int ValueCount = 2;
  int NumberOfTests = 0;
};

// The one parser of the count line, for the import and the listing. A field that is not an
// integer raises EConvertError; a negative point count raises EStressCurveError.
TStressCurveCountLine ParseStressCurveCountLine(const QString& Line);

// The names of the tables in an import file, in file order (the header skipped; empty lines,
// '#' lines and lines holding "END OF FILE" are no names). Raises EInOutError for a missing
// file or a table cut short, EConvertError / EStressCurveError for a bad count line.
QStringList ListStressCurveImportNames(const QString& FileName);

class TKStressCurveList : public TKList, public TKStressCurveColumns
{
public:
  TKStressCurveList();
  ~TKStressCurveList() override;

  std::unique_ptr<TKObject> CreateItem() const override;
  // Appends a new curve (SourceIndex -1) or a copy of curve SourceIndex (same name);
  // returns its index.
  int AddNew(int SourceIndex) override;
  // Inserts a copy of curve Index at Index.
  void InsertNew(int Index) override;
  // The column configuration to its defaults.
  virtual void SetDefaults();
  // A new curve with its defaults, not added.
  virtual std::unique_ptr<TKStressCurve> CreateCurve() const;
  // Appends Curve (a new one when null); returns its index.
  virtual int AddCurve(std::unique_ptr<TKStressCurve> Curve);
  // Appends a copy of every curve of Source, in order.
  virtual void AddCopies(const TKStressCurveList& Source);

  // The curve at Index (EListError outside the list).
  TKStressCurve* GetCurve(int Index) const;
  // Imports the named tables from a stress-table import file, read once, and appends them
  // with unique names; a name not in the file is skipped. Tables imported before a failure
  // stay in the list.
  void ImportCurves(const QString& FileName, const QStringList& Names);
  // The named tables of an import file as new curves, not added: all of them, or an error
  // (what ImportCurves raises) and none.
  std::vector<std::unique_ptr<TKStressCurve>> ReadImportCurves(const QString& FileName,
                                                               const QStringList& Names) const;
  // Appends Curves in order, each name made unique as MakeNameUnique makes it.
  void AppendWithUniqueNames(std::vector<std::unique_ptr<TKStressCurve>> Curves);
  // Nothing for a null Source; else the list becomes a copy of Source's curves and column
  // configuration.
  void AssignList(const TKStressCurveList* Source);
  // Used := Value for every curve.
  void SetUsed(bool Value);

  // The list's column configuration (TKStressCurveColumns) is the table editor's; it is not
  // pushed into the curves.
  int MinPointCount() const { return FMinPointCount; }
  void SetMinPointCount(int Value) { FMinPointCount = Value; }

private:
  int FMinPointCount = 2;
};

// The program-wide stress-table list, created and freed by the soil start-up.
TKStressCurveList& GlobalStressCurveList();
void CreateGlobalStressCurveList();
void FreeGlobalStressCurveList();
