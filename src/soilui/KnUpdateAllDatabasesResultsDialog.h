#pragma once
// The outcome of an update of all databases, one line per database, with only an OK button.

#include "KnDialog.h"

class QPlainTextEdit;

// Puts a window in the middle of the screen it is on (the primary one when none).
void CenterWindowOnScreen(QWidget* window);
// A read-only text without word wrap and with both scroll bars, for lists of file names.
QPlainTextEdit* CreateReadOnlyListText(QWidget* parent, const QString& name, const QString& accessibleName);

class TKUpdateAllDatabasesResultsDialog : public TKDialog
{
  Q_OBJECT

public:
  explicit TKUpdateAllDatabasesResultsDialog(QWidget* parent = nullptr);

  QPlainTextEdit* ResultsRichEdit() const { return FResultsRichEdit; }

protected:
  void FormShow() override;
  void UpdateCaptions() override;

private:
  QPlainTextEdit* FResultsRichEdit;
};
