#pragma once
// The project properties dialog: the title block of the project (three titles, date,
// drawer, project ID and annex) on the page "Identification". OK stores the values into the
// settings it edits; Cancel stores nothing, except that opening it without a date stamp
// while the current date is off fills in today's date at once.

#include "KnDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TKProjectSettings;

class TKProjectSettingsPagedDlg : public TKDialog
{
  Q_OBJECT

public:
  // Settings: the values edited (GlobalProjectSettings for the program's dialog).
  explicit TKProjectSettingsPagedDlg(TKProjectSettings& settings, QWidget* parent = nullptr);
  ~TKProjectSettingsPagedDlg() override;

  // The page to show first, set by the opener; an index outside the pages is ignored.
  int StartPageIndex() const { return FStartPageIndex; }
  void SetStartPageIndex(int index) { FStartPageIndex = index; }

  QTabWidget* ProjectSettingsPageControl() const { return FPageControl; }
  QLineEdit* ProjectTitle1Edit() const { return FTitle1Edit; }
  QLineEdit* ProjectTitle2Edit() const { return FTitle2Edit; }
  QLineEdit* ProjectTitle3Edit() const { return FTitle3Edit; }
  QLineEdit* DateStampEdit() const { return FDateStampEdit; }
  QCheckBox* DateUseCurrentCheckBox() const { return FDateUseCurrentCheckBox; }
  QLineEdit* DrawnByEdit() const { return FDrawnByEdit; }
  QLineEdit* ProjectIDEdit() const { return FProjectIDEdit; }
  QLineEdit* AnnexIDEdit() const { return FAnnexIDEdit; }
  // Cleared on every show; nothing reads it, since this dialog edits no page layout.
  QCheckBox* SaveAsDefaultCheckBox() const { return FSaveAsDefaultCheckBox; }

  void UpdateCaptions() override;

protected:
  void FormCreate() override;
  void FormShow() override;
  void OkButtonClick() override;
  // Called after the opener's start page was activated.
  virtual void PageChanged();

private:
  void DateUseCurrentCheckBoxClick();
  QLineEdit* AddEdit(QWidget* page, const char* name, const char* labelName, int maxLength, QLabel*& label);

  TKProjectSettings& FSettings;
  int FStartPageIndex = -1;
  QTabWidget* FPageControl;
  QWidget* FGeneralTabSheet;
  QLabel* FTitle1Label;
  QLabel* FTitle2Label;
  QLabel* FTitle3Label;
  QLabel* FDateLabel;
  QLabel* FDrawnByLabel;
  QLabel* FProjectIDLabel;
  QLabel* FAnnexIDLabel;
  QLineEdit* FTitle1Edit;
  QLineEdit* FTitle2Edit;
  QLineEdit* FTitle3Edit;
  QLineEdit* FDateStampEdit;
  QCheckBox* FDateUseCurrentCheckBox;
  QLineEdit* FDrawnByEdit;
  QLineEdit* FProjectIDEdit;
  QLineEdit* FAnnexIDEdit;
  QCheckBox* FSaveAsDefaultCheckBox;
};
