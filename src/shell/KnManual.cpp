/*
 * Finds a product's PDF document on disk and hands it to the desktop to open, and keeps the one
 * global manual object. Open and Exists both take the current product name and go through
 * GetFileName, which reads a path from the registry and lets ResolveFileName fall back to files
 * near the program. The search runs anew on each call, so a document installed while the program
 * runs is found.
 */
#include "KnManual.h"

#include "KnApplication.h"
#include "KnErrors.h"
#include "KnGlobals.h"
#include "KnLauncher.h"
#include "KnMessageDlg.h"
#include "KnRegistry.h"
#include "KnShellStrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace
{
std::unique_ptr<TKManual> GManual;

bool IsRegularFile(const QString& fileName)
{
  return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

QString WithSlash(const QString& folder)
{
  return folder.endsWith(u'/') ? folder : folder + u'/';
}
} // namespace

// The failure text is kept by reference and must outlive this object. An empty folder is replaced
// here, once, so the application object must already exist in that case.
TKProductDocument::TKProductDocument(const QString& valueSuffix, const QString& fileSuffix,
                                     const TSL& openFailedText, const QString& programFolder)
  : FValueSuffix(valueSuffix)
  , FFileSuffix(fileSuffix)
  , FOpenFailedText(openFailedText)
  , FProgramFolder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder)
{
}

TKProductDocument::~TKProductDocument() = default;

QString TKProductDocument::GetFileName(const QString& productName) const
{
  TKRegistry registry(TKRegistryRoot::LocalMachine);
  QString registryPath;
  if (registry.OpenKeyReadOnly(QStringLiteral("Software\\Varnholt\\Path")))
    registryPath = registry.ReadStringDef(productName + u' ' + FValueSuffix, QString());
  return ResolveFileName(registryPath, productName);
}

QString TKProductDocument::ResolveFileName(const QString& registryPath, const QString& productName) const
{
  if (IsRegularFile(registryPath))
    return registryPath;
  // The installer's path may be a Windows one: its file name follows the last '\' or '/'.
  const qsizetype slash = std::max(registryPath.lastIndexOf(u'\\'), registryPath.lastIndexOf(u'/'));
  // Without any separator both searches give -1, so mid(0) keeps the whole string. For
  // "C:\Docs\Guide.pdf" the name part is "Guide.pdf", even on a system where '\' is no separator.
  const QString namePart = registryPath.mid(slash + 1);
  const QString besideProgram = WithSlash(FProgramFolder) + namePart;
  if (!namePart.isEmpty() && IsRegularFile(besideProgram))
    return besideProgram;
  QString found = FindFile(WithSlash(FProgramFolder), productName);
  if (found.isEmpty())
    found = FindFile(WithSlash(FProgramFolder) + QStringLiteral("Manual/"), productName);
  return found;
}

QString TKProductDocument::FindFile(const QString& folder, const QString& productName) const
{
  // Product "Foo-Bar 2" with suffix "-Manual" gives "Foo*Bar*2-Manual*.pdf". As '*' also matches
  // nothing, "FooBar2-Manual.pdf" fits, and so does a name with a version or language after the
  // suffix.
  const QString pattern = MakeSearchMask(productName) + FFileSuffix + QStringLiteral("*.pdf");
  const QDir dir(folder);
  const QStringList names =
    dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive, QDir::Name);
  return names.isEmpty() ? QString() : folder + names.first();
}

QString TKProductDocument::MakeSearchMask(const QString& productName)
{
  QString mask = productName;
  mask.replace(u'-', u'*');
  mask.replace(u' ', u'*');
  return mask;
}

bool TKProductDocument::HasPdfReader(const QString& productName, QString& reader)
{
  Q_UNUSED(productName);
  reader = HasGlobalLauncher() ? GlobalLauncher().DefaultApplicationFor(QStringLiteral("application/pdf")) : QString();
  return !reader.isEmpty();
}

bool TKProductDocument::Exists() const
{
  return IsRegularFile(GetFileName(CurrentProductName()));
}

void TKProductDocument::Open(QWidget* parentWindow) const
{
  Q_UNUSED(parentWindow); // messages are centred on the main window
  const QString productName = CurrentProductName();
  const QString fileName = GetFileName(productName);
  TKWaitCursor waitCursor;
  if (HasGlobalLauncher() && GlobalLauncher().OpenFile(fileName))
    return;
  QString reader;
  // The two messages separate a missing reader from a document that would not open although a
  // reader is present.
  const QString message = HasPdfReader(productName, reader) ? LangText(FOpenFailedText) : LangText(SNoPdfReader);
  ShowCenteredMessageDlg(message, TKMsgDlgType::Error, TKMsgButton::OK, 0);
}

TKManual::TKManual(const QString& programFolder)
  : TKProductDocument(QStringLiteral("Manual"), QStringLiteral("-Manual"), SFailedToOpenManual, programFolder)
{
}

QString CurrentProductName()
{
  return HasAppGlobals() ? AppGlobals().GetProductName() : QCoreApplication::applicationName();
}

TKManual& GlobalManual()
{
  return RequireGlobal(GManual, "GlobalManual");
}

bool HasGlobalManual()
{
  return GManual != nullptr;
}

void CreateGlobalManual(const QString& programFolder)
{
  // A second call destroys the earlier manual, so references obtained from GlobalManual must not
  // be kept across it.
  GManual = std::make_unique<TKManual>(programFolder);
}

void FreeGlobalManual()
{
  GManual.reset();
}
