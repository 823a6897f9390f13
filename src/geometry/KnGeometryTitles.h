#pragma once
// The three project titles a geometry file carries. The geometry links no window code, so it
// reaches the project's titles through this small interface: the program connects it to its
// project settings at start-up; until then (and in tests) a plain holder keeps them.

#include <QString>

#include <array>
#include <memory>

class TKGeometryTitles
{
public:
  virtual ~TKGeometryTitles();
  // Index 1, 2 or 3; any other index reads empty and writes nothing.
  virtual QString Title(int Index) const = 0;
  virtual void SetTitle(int Index, const QString& Value) = 0;
};

class TKGeometryTitleHolder : public TKGeometryTitles
{
public:
  QString Title(int Index) const override;
  void SetTitle(int Index, const QString& Value) override;

private:
  std::array<QString, 3> FTitles;
};

TKGeometryTitles& GlobalGeometryTitles();
bool HasGlobalGeometryTitles();
// Start-up: a plain holder.
void CreateGlobalGeometryTitles();
// Replaces the titles source, e.g. with one that reads the project settings.
void SetGlobalGeometryTitles(std::unique_ptr<TKGeometryTitles> Titles);
void FreeGlobalGeometryTitles();
