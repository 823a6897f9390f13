#pragma once
// The program's PDF manual: found through the machine's registry ("Software\Varnholt\Path",
// value "<product> Manual"), next to the program or in its "Manual" folder, and opened in
// the desktop's PDF reader. TKVerificationReport (KnVerificationReport) finds and opens the
// verification report the same way.

#include "KnStrings.h"

#include <QString>

class QWidget;

// A PDF document of the product: the registry value and file pattern names tell which.
class TKProductDocument
{
public:
  // ProgramFolder: where the program lies; empty takes the running program's folder.
  TKProductDocument(const QString& valueSuffix, const QString& fileSuffix, const TSL& openFailedText,
                    const QString& programFolder);
  virtual ~TKProductDocument();

  // The registry's path resolved by ResolveFileName; may be empty or name a missing file.
  QString GetFileName(const QString& productName) const;
  // First hit: the registry path, the program folder with the path's file name, a file
  // matching the product's pattern in the program folder, then in its "Manual" folder.
  QString ResolveFileName(const QString& registryPath, const QString& productName) const;
  // The first file (in name order, letter case exact) matching
  // <Folder><search mask><file suffix>*.pdf; empty when none.
  QString FindFile(const QString& folder, const QString& productName) const;
  // The product name with every '-' and blank replaced by '*'.
  static QString MakeSearchMask(const QString& productName);
  // True when the desktop has a default application for PDF files; Reader names it.
  static bool HasPdfReader(const QString& productName, QString& reader);
  // Opens the document for the product under the wait cursor; tells the user when it cannot.
  void Open(QWidget* parentWindow) const;
  // The document exists for the running product.
  bool Exists() const;

  QString ProgramFolder() const { return FProgramFolder; }

private:
  QString FValueSuffix;
  QString FFileSuffix;
  const TSL& FOpenFailedText;
  QString FProgramFolder;
};

class TKManual : public TKProductDocument
{
public:
  explicit TKManual(const QString& programFolder = QString());
};

// The running product's name (program globals; the application name before them).
QString CurrentProductName();

TKManual& GlobalManual();
bool HasGlobalManual();
void CreateGlobalManual(const QString& programFolder = QString());
void FreeGlobalManual();
