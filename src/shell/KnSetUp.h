#pragma once
// The installation checks run when the main window is created: the support files
// ("Common Files") in a recent enough version, the two drawing controls and the geotechnical
// exchange library. A failed check goes to OnError (the main window offers the download page
// and ends the program); without a handler it is raised. The common-files failures of the
// run are kept in Messages, so a batch run can copy them next to every processed file.

#include "KnErrors.h"

#include <QString>
#include <QStringList>
#include <functional>

// A failed installation check without an OnError handler.
LITHOVA_DECLARE_ERROR(ECommonFilesError, EKError);
// The language file does not fit the program and no OnContinueQuestion handler is set.
LITHOVA_DECLARE_ERROR(ELanguageFileError, EKError);

// Next to the executable: [Common Files] "Common Version".
inline constexpr const char* CommonFilesIniName = "CommonFiles.ini";
inline constexpr const char* RequiredCommonFilesVersion = "21.1";
inline constexpr const char* ExchangeLibraryName = "Gef2.dll";
inline constexpr const char* RequiredExchangeLibraryVersion = "3.1.2.1002";

class TKSetUp
{
public:
  using TMessageHandler = std::function<void(TKSetUp& sender, const QString& msg)>;
  // Gives the installed common-files version: empty when not installed, "-" when the
  // installation names no version.
  using TVersionSource = std::function<QString()>;

  TKSetUp();
  virtual ~TKSetUp();

  // CheckCommonFiles, then CheckControls when it passed; CheckDll in every case.
  void RunChecks();
  bool CheckCommonFiles();
  QString GetCommonFilesVersion() const;
  virtual void CheckControls();
  virtual void CheckDll();
  // Only when a language file is loaded, which this program never does.
  void CheckLanguageFile();

  void SetCommonFilesVersionSource(TVersionSource source) { FVersionSource = std::move(source); }
  // The version in the CommonFiles.ini of Folder: empty without the file, "-" without the value.
  static QString ReadCommonFilesVersion(const QString& folder);

  QStringList Messages;
  TMessageHandler OnError;
  TMessageHandler OnContinueQuestion;

private:
  void ReportFailure(const QString& msg);

  TVersionSource FVersionSource;
};

TKSetUp& GlobalSetUp();
bool HasGlobalSetUp();
void CreateGlobalSetUp();
void FreeGlobalSetUp();
