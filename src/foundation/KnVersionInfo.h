#pragma once
// The running program's version: file version, product name and legal notice, taken from
// the constants the build generates (LithovaVersion.h). Tests construct instances with
// other values.

#include <QString>
#include <memory>

class TKVersionInfo
{
public:
  // The running program's values.
  TKVersionInfo();
  TKVersionInfo(const QString& productName, const QString& fileVersion, const QString& legalCopyright);
  virtual ~TKVersionInfo();

  QString GetFileVersion() const { return FFileVersion; }
  QString GetLegalCopyright() const { return FLegalCopyright; }
  QString GetProductName() const { return FProductName; }

  // '3.2.1.5' gives '3.2'; empty without a second '.'.
  QString GetMajorMinorText() const;
  // '3.2.1.5' gives '1.5'; empty without a second '.'.
  QString GetReleaseBuildText() const;
  // '3.2.1.5' gives '3'; empty without '.'.
  QString GetMajorText() const;
  // Strict integer conversion; raise EConvertError when the part is not a number.
  int GetMajor() const;
  int GetMinor() const;
  // -1 when the text after the second '.' has no further '.'.
  int GetRelease() const;

  bool IsDevelopmentVersion() const;
  bool IsPreAlphaVersion() const;
  bool IsAlphaVersion() const;

  // A development build has a major, minor or release of 0.
  static bool IsDevelopmentRelease(int major, int minor, int release);
  // Releases 400-499.
  static bool IsPreAlphaRelease(int release);
  // Releases 500-599.
  static bool IsAlphaRelease(int release);

private:
  QString FProductName;
  QString FFileVersion;
  QString FLegalCopyright;
};

TKVersionInfo& GlobalVersionInfo();
bool HasGlobalVersionInfo();
// Creates the running program's version information, or installs Info (tests).
void CreateGlobalVersionInfo();
void CreateGlobalVersionInfo(std::unique_ptr<TKVersionInfo> info);
void FreeGlobalVersionInfo();
