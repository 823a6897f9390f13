#pragma once
// A launcher that records what would have been handed to the desktop, installed as the
// global launcher for one scope.

#include "KnLauncher.h"

#include <QList>
#include <QUrl>
#include <memory>

class TKRecordingLauncher : public TKLauncher
{
public:
  QList<QUrl> Opened;
  QList<int> HelpContexts;
  QStringList HelpKeywords;
  bool Answer = true;
  QString PdfApplication; // the desktop's default PDF reader; empty: none
  QStringList ShownInFolder; // files the file manager was asked to show selected
  bool FileManagerAnswers = true; // False: no file manager on the bus

  QString DefaultApplicationFor(const QString& mimeType) override
  {
    return mimeType == QLatin1String("application/pdf") ? PdfApplication : QString();
  }

  bool ShowHelp(const QString& helpFile, int context, const QString& keyword) override
  {
    HelpContexts.append(context);
    HelpKeywords.append(keyword);
    return TKLauncher::ShowHelp(helpFile, context, keyword);
  }

protected:
  bool OpenUrl(const QUrl& url) override
  {
    Opened.append(url);
    return Answer;
  }
  bool ShowItemInFileManager(const QString& absoluteFileName) override
  {
    if (!FileManagerAnswers)
      return false;
    ShownInFolder.append(absoluteFileName);
    return Answer;
  }
};

class TKTestLauncherScope
{
public:
  TKTestLauncherScope()
  {
    auto launcher = std::make_unique<TKRecordingLauncher>();
    FLauncher = launcher.get();
    FPrevious = SetGlobalLauncher(std::move(launcher));
  }
  ~TKTestLauncherScope() { SetGlobalLauncher(std::move(FPrevious)); }
  TKTestLauncherScope(const TKTestLauncherScope&) = delete;
  TKTestLauncherScope& operator=(const TKTestLauncherScope&) = delete;

  TKRecordingLauncher& Launcher() const { return *FLauncher; }

private:
  TKRecordingLauncher* FLauncher = nullptr;
  std::unique_ptr<TKLauncher> FPrevious;
};
