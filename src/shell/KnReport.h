#pragma once
// What a product's calculation report offers the framework. This program attaches no report;
// the main window's report commands and the selection dialog work on this interface only.

#include <QString>
#include <QStringList>

class TKReportSettings;
class TKReportTreeView;

class TKReport
{
public:
  virtual ~TKReport() = default;

  // The settings the report reads (none after unbinding); not owned.
  virtual void SetReportSettings(TKReportSettings* settings) = 0;
  // The section selection list of the report's section list (none after unbinding); not owned.
  virtual void SetSelectionList(QStringList* list) = 0;
  // Fills the tree with the report's sections: the key list, each node's key index or -1,
  // and the table-of-contents node.
  virtual void FillTreeView(TKReportTreeView& tree) = 0;
  // The selection dialog closed without an error while filling.
  virtual void SelectionDialogClosed() = 0;
  // 0 release, 2 development, 3 pre-alpha, 4 alpha.
  virtual void SetReleaseKind(int kind) = 0;

  virtual void Run(const QString& first, const QString& second) = 0;
  virtual void Export() = 0;
  virtual void Preview() = 0;
  virtual void Print() = 0;
  virtual void CopyToClipboard() = 0;
};
