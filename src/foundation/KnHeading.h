#pragma once
// Reads and checks the header block of an input file: the creating program must be one of
// the accepted names and its version must lie inside a window.

#include "KnErrors.h"

#include <QString>
#include <QStringList>

class TKTextReader;

LITHOVA_DECLARE_ERROR(THeadingException, EKError);

class TKHeading
{
public:
  TKHeading();
  virtual ~TKHeading();

  // Reads the header and checks it. Raises THeadingException "Error when reading header."
  // (no data after the header), "File version is too old.", "File has been written with a
  // newer version." (both followed by a line "Please select other file!") or "Unkown input
  // file format!"; the reader stands on the first data line afterwards.
  void Read(TKTextReader& f);
  // Major and minor of VersionRead compared with Version; False when either is unknown.
  bool IsNewerThan(const QString& version) const;
  bool IsOlderThan(const QString& version) const;
  // -1 when missing.
  int GetMajorVersion() const;
  int GetMinorVersion() const;

  QString VersionRead() const { return FVersionRead; }
  QString ProgramNameRead() const { return FProgramNameRead; }
  QString MinVersion() const { return FMinVersion; }
  void SetMinVersion(const QString& value) { FMinVersion = value; }
  QString MaxVersion() const { return FMaxVersion; }
  void SetMaxVersion(const QString& value) { FMaxVersion = value; }
  // Compared ignoring ASCII case.
  QStringList& AcceptedNames() { return FAcceptedNames; }
  const QStringList& AcceptedNames() const { return FAcceptedNames; }

private:
  void ParseCreatedBy(const QString& upperLine);

  QString FVersionRead;
  QString FMinVersion = QStringLiteral("0.0.0.0");
  QString FMaxVersion = QStringLiteral("99.99.99.99");
  QString FProgramNameRead = QStringLiteral("Unknown");
  QStringList FAcceptedNames;
};
