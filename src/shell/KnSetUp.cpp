/*
 * Checks at start-up that the support files, the drawing controls and the exchange library are
 * installed, and holds the shared checker object. RunChecks drives the three checks; each failure
 * is turned into a text in the user's language and goes through ReportFailure, which calls OnError
 * or raises. Handlers and a version source therefore have to be set before RunChecks.
 */
#include "KnSetUp.h"

#include "KnDllUtils.h"
#include "KnIniFile.h"
#include "KnProgramSettings.h"
#include "KnStrings.h"
#include "KnWinUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace
{
std::unique_ptr<TKSetUp> GSetUp;

// The first slot is Dutch and the second English; the other three repeat the English text, as in
// the texts below.
constexpr TSL SCommonFilesMissing = {
  {"U moet eerst de ondersteunende software 'Common Files' installeren voordat u deze applicatie kunt gebruiken.\n"
   "Deze applicatie wordt afgebroken.",
   "You must first install the support tool 'Common Files' before you can use this application.\n"
   "This application will be aborted.",
   "You must first install the support tool 'Common Files' before you can use this application.\n"
   "This application will be aborted.",
   "You must first install the support tool 'Common Files' before you can use this application.\n"
   "This application will be aborted.",
   "You must first install the support tool 'Common Files' before you can use this application.\n"
   "This application will be aborted."}};

// %1 takes the version found and %2 the required one. Both are filled by a single arg call, so a
// percent sign inside a version is not replaced again.
constexpr TSL SCommonFilesTooOld = {
  {"U moet eerst een nieuwe versie van de ondersteunende software 'Common Files' installeren voordat u deze "
   "applicatie kunt gebruiken.\nCommon Files versie %1 is gevonden, terwijl versie %2 of hoger nodig is.\n"
   "Deze applicatie wordt afgebroken.",
   "You must first install a new version of the support tool 'Common Files' before you can use this application.\n"
   "Common Files version %1 was found, while version %2 or higher is needed.\nThis application will be aborted.",
   "You must first install a new version of the support tool 'Common Files' before you can use this application.\n"
   "Common Files version %1 was found, while version %2 or higher is needed.\nThis application will be aborted.",
   "You must first install a new version of the support tool 'Common Files' before you can use this application.\n"
   "Common Files version %1 was found, while version %2 or higher is needed.\nThis application will be aborted.",
   "You must first install a new version of the support tool 'Common Files' before you can use this application.\n"
   "Common Files version %1 was found, while version %2 or higher is needed.\nThis application will be aborted."}};

// %1 takes the message of the caught exception, for the controls as well as for the exchange
// library.
constexpr TSL SCommonFilesNotInstalledProperly = {
  {"De ondersteunende software 'Common Files' is niet goed geïnstalleerd: %1\nDeze applicatie wordt afgebroken.",
   "The support tool 'Common Files' is not properly installed: %1\nThis application will be aborted.",
   "The support tool 'Common Files' is not properly installed: %1\nThis application will be aborted.",
   "The support tool 'Common Files' is not properly installed: %1\nThis application will be aborted.",
   "The support tool 'Common Files' is not properly installed: %1\nThis application will be aborted."}};

constexpr TSL SDownloadCommonFiles = {
  {"Wilt u onze website bezoeken om de nieuwste versie van de Common Files te downloaden?",
   "Do you want to visit our website to download the most recent version of the Common Files?",
   "Do you want to visit our website to download the most recent version of the Common Files?",
   "Do you want to visit our website to download the most recent version of the Common Files?",
   "Do you want to visit our website to download the most recent version of the Common Files?"}};

// %1 stands directly against the word before it, so text put there has to bring its own leading
// space.
constexpr TSL SLanguageFileMismatch = {
  {"Deze applicatie is niet goed geïnstalleerd%1.\nTaalbestand versie %2 is gevonden, terwijl versie %3 nodig is.\n\n"
   "Toch doorgaan?",
   "This application is not properly installed%1.\nLanguage file version %2 was found, while version %3 is needed.\n\n"
   "Continue anyway?",
   "This application is not properly installed%1.\nLanguage file version %2 was found, while version %3 is needed.\n\n"
   "Continue anyway?",
   "This application is not properly installed%1.\nLanguage file version %2 was found, while version %3 is needed.\n\n"
   "Continue anyway?",
   "This application is not properly installed%1.\nLanguage file version %2 was found, while version %3 is needed.\n\n"
   "Continue anyway?"}};

// The handler gets the failure and the question as one text, with a blank line between them.
QString WithDownloadQuestion(const QString& msg)
{
  return msg + QStringLiteral("\n\n") + LangText(SDownloadCommonFiles);
}
} // namespace

TKSetUp::TKSetUp() = default;
TKSetUp::~TKSetUp() = default;

void TKSetUp::RunChecks()
{
  // After a common-files failure CheckDll is reached only when OnError is set and returns; without
  // a handler the exception leaves RunChecks here.
  if (CheckCommonFiles())
    CheckControls();
  CheckDll();
}

QString TKSetUp::ReadCommonFilesVersion(const QString& folder)
{
  const QString fileName = QDir(folder).filePath(QLatin1String(CommonFilesIniName));
  // Tested first, so that a folder without the file (empty text, a failure in CheckCommonFiles)
  // stays distinct from a file without the value ("-", which is accepted).
  if (!QFileInfo(fileName).isFile())
    return QString();
  const TKIniFile ini(fileName);
  return ini.ReadString(QStringLiteral("Common Files"), QStringLiteral("Common Version"), QStringLiteral("-"));
}

QString TKSetUp::GetCommonFilesVersion() const
{
  // A source that is set replaces the file altogether. Its result is passed on unchanged, so it
  // has to give empty and "-" the same meaning.
  if (FVersionSource)
    return FVersionSource();
  return ReadCommonFilesVersion(QCoreApplication::applicationDirPath());
}

bool TKSetUp::CheckCommonFiles()
{
  // Empty and "-" are sorted out before CompareVersions, which is meant for real version texts.
  // Only a negative result fails, so a version equal to the required one passes.
  const QString version = GetCommonFilesVersion();
  QString msg;
  if (version.isEmpty())
    msg = LangText(SCommonFilesMissing);
  else if (version == QLatin1String("-"))
    return true;
  else if (CompareVersions(version, QLatin1String(RequiredCommonFilesVersion), true) < 0)
    msg = LangText(SCommonFilesTooOld).arg(version, QLatin1String(RequiredCommonFilesVersion));
  else
    return true;
  // Stored before ReportFailure, which may raise, and without the download question that the
  // handler gets.
  Messages.append(msg);
  ReportFailure(WithDownloadQuestion(msg));
  // Reached only when a handler is set and returns.
  return false;
}

void TKSetUp::CheckControls()
{
  // Only EOCXError becomes a report; an unrelated exception passes through and ends RunChecks
  // before CheckDll.
  try
  {
    CheckActiveXControls();
  }
  catch (const EOCXError& e)
  {
    ReportFailure(WithDownloadQuestion(LangText(SCommonFilesNotInstalledProperly).arg(e.Message())));
  }
}

void TKSetUp::CheckDll()
{
  // Without a handler the caller sees ECommonFilesError instead of EDllError, because
  // ReportFailure raises from inside the catch block.
  try
  {
    CheckDllVersion(QLatin1String(ExchangeLibraryName), QLatin1String(RequiredExchangeLibraryVersion));
  }
  catch (const EDllError& e)
  {
    ReportFailure(WithDownloadQuestion(LangText(SCommonFilesNotInstalledProperly).arg(e.Message())));
  }
}

void TKSetUp::CheckLanguageFile()
{
  // The settings object is asked for only after it is known to exist.
  if (!HasGlobalProgramSettings() || !GlobalProgramSettings().IsLanguageFileLoaded())
    return;
  // No language file is ever loaded; were one loaded, its version would be asked about here.
  const QString msg = LangText(SLanguageFileMismatch).arg(QString(), QString(), QString());
  if (!OnContinueQuestion)
    throw ELanguageFileError(msg);
  // The handler returns no value, so a refusal to continue has to be carried out by the handler
  // itself.
  OnContinueQuestion(*this, msg);
}

void TKSetUp::ReportFailure(const QString& msg)
{
  if (!OnError)
    throw ECommonFilesError(msg);
  OnError(*this, msg);
}

TKSetUp& GlobalSetUp()
{
  return RequireGlobal(GSetUp, "GlobalSetUp");
}

bool HasGlobalSetUp()
{
  return GSetUp != nullptr;
}

void CreateGlobalSetUp()
{
  // A second call deletes the earlier object, along with its handlers and Messages; references
  // taken from GlobalSetUp are then no longer valid.
  GSetUp = std::make_unique<TKSetUp>();
}

void FreeGlobalSetUp()
{
  // Does nothing when no object was created.
  GSetUp.reset();
}
