#pragma once
// A report for tests: it records what the framework does with it (the calls in order, the
// settings and the selection list it holds) and fills the tree through Fill when one is set.

#include "KnReport.h"

#include <QString>
#include <QStringList>
#include <functional>

class TKFakeReport : public TKReport
{
public:
  void SetReportSettings(TKReportSettings* settings) override
  {
    Settings = settings;
    Calls << (settings ? QStringLiteral("bind") : QStringLiteral("unbind"));
  }
  void SetSelectionList(QStringList* list) override { SelectionList = list; }
  void FillTreeView(TKReportTreeView& tree) override
  {
    Calls << QStringLiteral("fill");
    SettingsWhileFilling = Settings;
    if (Fill)
      Fill(tree);
  }
  void SelectionDialogClosed() override
  {
    Calls << QStringLiteral("closed");
    ++ClosedNotices;
    if (OnClosed)
      OnClosed();
  }
  void SetReleaseKind(int kind) override
  {
    Calls << QStringLiteral("release kind %1").arg(kind);
    ReleaseKind = kind;
  }
  void Run(const QString& first, const QString& second) override
  {
    Calls << QStringLiteral("run %1 %2").arg(first, second);
  }
  void Export() override { Calls << QStringLiteral("export"); }
  void Preview() override { Calls << QStringLiteral("preview"); }
  void Print() override { Calls << QStringLiteral("print"); }
  void CopyToClipboard() override { Calls << QStringLiteral("copy"); }

  std::function<void(TKReportTreeView&)> Fill;
  std::function<void()> OnClosed;
  QStringList Calls;
  TKReportSettings* Settings = nullptr;
  TKReportSettings* SettingsWhileFilling = nullptr;
  QStringList* SelectionList = nullptr;
  int ClosedNotices = 0;
  int ReleaseKind = -1;
};
