#pragma once
// A folder browser: the program's file dialog in folder mode, starting at Directory (or at
// the root it is given), with an optional status line under the view.

#include <QObject>
#include <QString>
#include <functional>

class QFileDialog;
class QLabel;

enum class TRootItem
{
  riMyComputer,
  riDesktop
};

class TPathDialog : public QObject
{
  Q_OBJECT

public:
  using TSelectEvent = std::function<void(TPathDialog& sender, const QString& path)>;
  using TNotifyEvent = std::function<void(TPathDialog& sender)>;

  explicit TPathDialog(QObject* owner = nullptr);
  ~TPathDialog() override;

  QString Title;
  bool ShowStatus = false;
  TRootItem RootItem = TRootItem::riMyComputer;
  int Tag = 0;
  TNotifyEvent OnShow;
  TSelectEvent OnSelect;

  QString Directory() const { return FDirectory; }
  // Without a trailing '/' (the current folder when empty); selected in the open browser.
  void SetDirectory(const QString& value);
  QString StatusText() const { return FStatusText; }
  void SetStatusText(const QString& value);

  // True and Directory set when the user chose a folder.
  bool Execute();
  // The folder shown first when Directory is empty.
  QString RootFolder() const;

  // While Execute runs.
  QFileDialog* BrowseDialog() const { return FDialog; }
  QLabel* StatusLabel() const { return FStatusLabel; }

private:
  QString FDirectory;
  QString FStatusText;
  QFileDialog* FDialog = nullptr;
  QLabel* FStatusLabel = nullptr;
};
