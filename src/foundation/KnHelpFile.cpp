/*
 * Picks one help file for the program and hands it to the launcher. Init has to run before help
 * can be shown, and again after InterfaceLanguage changes, because the choice is kept in
 * FHelpFile. CreateGlobalHelpFile leaves that call to its user; CreateGlobalHelpFileFor makes it
 * itself.
 */
#include "KnHelpFile.h"

#include "KnErrors.h"
#include "KnFileUtils.h"
#include "KnGlobalConstants.h"
#include "KnLauncher.h"
#include "KnProgramSettings.h"
#include "KnUtils.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{
std::unique_ptr<TKHelpFile> GHelpFile;

QString LanguageCodeOf(int language)
{
  if (HasGlobalProgramSettings())
    return GlobalProgramSettings().GetLanguageCode(language);
  // LanguageFifth (4) has no code in this table, so it ends up with the help file name without a
  // code.
  static const char* const codes[] = {"NL", "EN", "DE", "FR"};
  return (language >= 0 && language <= 3) ? QLatin1String(codes[language]) : QString();
}
} // namespace

TKHelpFile::TKHelpFile(const QString& programFileName) : FProgramFileName(programFileName)
{
  // applicationFilePath needs a QCoreApplication object; without one the name stays empty.
  if (FProgramFileName.isEmpty() && QCoreApplication::instance())
    FProgramFileName = QCoreApplication::applicationFilePath();
}

TKHelpFile::~TKHelpFile() = default;

// For "app.exe", code "DE" and ".chm" this tries "appDE.chm", then answers "app.chm" without
// testing that it exists.
QString TKHelpFile::GetHelpFileName(const QString& ext) const
{
  const QString base = RemoveFileExtension(FProgramFileName);
  const QString localized = base + LanguageCodeOf(InterfaceLanguage) + ext;
  if (QFileInfo(localized).isFile())
    return localized;
  return base + ext;
}

void TKHelpFile::Init()
{
  const QString chm = GetHelpFileName(QStringLiteral(".chm"));
  const QString hlp = GetHelpFileName(QStringLiteral(".hlp"));
  FChmExists = QFileInfo(chm).isFile();
  FHlpExists = QFileInfo(hlp).isFile();
  // With neither file present this names a missing ".hlp" file, which is why HelpFileExists looks
  // on disk again.
  FHelpFile = FChmExists ? chm : hlp;
}

bool TKHelpFile::HelpFileExists() const
{
  return !FHelpFile.isEmpty() && QFileInfo(FHelpFile).isFile();
}

bool TKHelpFile::ShowContextHelp(int activeFormContext)
{
  const int context = FIgnoreActiveForm ? 0 : activeFormContext;
  if (!HelpFileExists() || !HasGlobalLauncher())
    return false;
  return GlobalLauncher().ShowHelp(FHelpFile, context, QString());
}

bool TKHelpFile::ShowGettingStarted()
{
  return ShowTopic(2, QStringLiteral("GettingStarted"));
}

bool TKHelpFile::ShowTopic(int context, const QString& keyword)
{
  if (!HelpFileExists() || !HasGlobalLauncher())
    return false;
  return GlobalLauncher().ShowHelp(FHelpFile, context, keyword);
}

TKHelpFile& GlobalHelpFile()
{
  return RequireGlobal(GHelpFile, "GlobalHelpFile");
}

bool HasGlobalHelpFile()
{
  return GHelpFile != nullptr;
}

void CreateGlobalHelpFile()
{
  GHelpFile = std::make_unique<TKHelpFile>();
}

void CreateGlobalHelpFileFor(const QString& programFileName)
{
  GHelpFile = std::make_unique<TKHelpFile>(programFileName);
  GHelpFile->Init();
}

void FreeGlobalHelpFile()
{
  GHelpFile.reset();
}
