#pragma once
// Helpers shared by the test suites.

#include "KnDllUtils.h"
#include "KnGlobalConstants.h"

#include <QByteArray>
#include <QString>

// Writes bytes to a file, creating its folder; fails the test when it cannot.
void WriteTestFile(const QString& fileName, const QByteArray& bytes);
QByteArray ReadTestFile(const QString& fileName);

// The nine-line header block of an input file, with CR LF line ends, titled Title.
QByteArray TestInputFileHeader(const QByteArray& title);

// Sets the interface language for a scope (English unless told) and puts the old one back.
class TKTestLanguageScope
{
public:
  explicit TKTestLanguageScope(int language = LanguageEnglish) : FSaved(InterfaceLanguage)
  {
    InterfaceLanguage = language;
  }
  ~TKTestLanguageScope() { InterfaceLanguage = FSaved; }
  TKTestLanguageScope(const TKTestLanguageScope&) = delete;
  TKTestLanguageScope& operator=(const TKTestLanguageScope&) = delete;

private:
  int FSaved;
};

// An empty global component-version table for a scope; the table is emptied again at the end
// and freed when the scope created it.
class TKTestComponentTableScope
{
public:
  TKTestComponentTableScope() : FCreated(!HasGlobalComponentVersions())
  {
    if (FCreated)
      CreateGlobalComponentVersions();
    GlobalComponentVersions().Clear();
  }
  ~TKTestComponentTableScope()
  {
    GlobalComponentVersions().Clear();
    if (FCreated)
      FreeGlobalComponentVersions();
  }
  TKTestComponentTableScope(const TKTestComponentTableScope&) = delete;
  TKTestComponentTableScope& operator=(const TKTestComponentTableScope&) = delete;

private:
  bool FCreated;
};
