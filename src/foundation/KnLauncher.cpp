/*
 * Checks a request, turns it into a URL and passes it to the desktop, reporting refusal or failure
 * as false. The public calls funnel into the virtual OpenUrl and ShowItemInFileManager, so a
 * subclass installed through SetGlobalLauncher can intercept them after the checks have run. The
 * default-application query goes its own way, through a child process.
 */
#include "KnLauncher.h"

#include "KnErrors.h"

#include <QDesktopServices>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>

namespace
{
std::unique_ptr<TKLauncher> GLauncher;
} // namespace

TKLauncher::TKLauncher() = default;
TKLauncher::~TKLauncher() = default;

bool TKLauncher::OpenFile(const QString& fileName)
{
  const QFileInfo info(fileName);
  if (fileName.isEmpty() || !info.exists())
    return false;
  // The path is made absolute first, since a relative one would give a URL without the folder it
  // is relative to.
  return OpenUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool TKLauncher::ShowInFolder(const QString& fileName)
{
  const QFileInfo info(fileName);
  if (fileName.isEmpty() || !info.exists())
    return false;
  // Selecting the item is tried first; only when that fails is the containing folder opened,
  // without a selection.
  if (ShowItemInFileManager(QUrl::fromLocalFile(info.absoluteFilePath())))
    return true;
  return OpenUrl(QUrl::fromLocalFile(info.absolutePath()));
}

bool TKLauncher::ShowItemInFileManager(const QUrl& url)
{
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected())
    return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
    QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
    QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems takes an array of URIs, so even a single item travels as a list, followed by a
  // startup id string.
  call << QStringList{url.toString()} << QString();
  // Blocks the caller for up to three seconds. A timeout or an error reply is not a ReplyMessage,
  // so ShowInFolder then falls back to the folder.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

bool TKLauncher::OpenWebPage(const QUrl& url)
{
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return false;
  return OpenUrl(url);
}

bool TKLauncher::ShowHelp(const QString& helpFile, int context, const QString& keyword)
{
  return OpenFile(helpFile);
}

QString TKLauncher::DefaultApplicationFor(const QString& mimeType)
{
  QProcess query;
  query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
  if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
  {
    // After a timeout the process may still be running; it is stopped here before the QProcess
    // object goes out of scope.
    query.kill();
    return QString();
  }
  return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

bool TKLauncher::OpenUrl(const QUrl& url)
{
  return QDesktopServices::openUrl(url);
}

TKLauncher& GlobalLauncher()
{
  return RequireGlobal(GLauncher, "GlobalLauncher");
}

bool HasGlobalLauncher()
{
  return GLauncher != nullptr;
}

void CreateGlobalLauncher()
{
  GLauncher = std::make_unique<TKLauncher>();
}

void FreeGlobalLauncher()
{
  GLauncher.reset();
}

std::unique_ptr<TKLauncher> SetGlobalLauncher(std::unique_ptr<TKLauncher> launcher)
{
  // After the swap the parameter holds the former launcher, so ownership passes to the caller, who
  // can hand it back later to restore it.
  std::swap(GLauncher, launcher);
  return launcher;
}
