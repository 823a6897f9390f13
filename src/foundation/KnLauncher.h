#pragma once
// The one way the program hands something to the desktop: a file to the application that
// opens it, a web page to the browser, a help file to its viewer. Tests install a launcher
// that records the requests, so nothing is ever launched while testing.

#include <QString>
#include <QUrl>
#include <memory>

class TKLauncher
{
public:
  TKLauncher();
  virtual ~TKLauncher();

  // Opens an existing local file in the application the desktop associates with it. False
  // when the file does not exist or nothing took it.
  bool OpenFile(const QString& fileName);
  // Opens an http or https address in the web browser; other schemes are refused (False).
  bool OpenWebPage(const QUrl& url);
  // Shows an existing local file in the desktop's file manager, selected where the file
  // manager can do that, else its folder opened. False when the file does not exist or
  // nothing took it.
  bool ShowInFolder(const QString& fileName);
  // Shows a help file. The desktop has no viewer that jumps to a context number or keyword,
  // so the file itself is opened; False when it does not exist or cannot be shown.
  virtual bool ShowHelp(const QString& helpFile, int context, const QString& keyword);
  // The desktop file of the application that opens files of MimeType by default
  // ("xdg-mime query default", run without a shell); empty when there is none.
  virtual QString DefaultApplicationFor(const QString& mimeType);

protected:
  // The single call that reaches the desktop (QDesktopServices::openUrl).
  virtual bool OpenUrl(const QUrl& url);
  // Asks the session's file manager to show the item selected (FileManager1.ShowItems on the
  // session bus); False when no file manager answers.
  virtual bool ShowItemInFileManager(const QUrl& url);
};

TKLauncher& GlobalLauncher();
bool HasGlobalLauncher();
void CreateGlobalLauncher();
void FreeGlobalLauncher();
// Installs another launcher (tests); returns the one it replaces.
std::unique_ptr<TKLauncher> SetGlobalLauncher(std::unique_ptr<TKLauncher> launcher);
