#pragma once
// The program options dialog: what the main window shows, what opens at start-up, the Enter
// key of dialogs, saving before a calculation, the working folder, the sibling database and
// the languages. It edits a TKProgramSettings in memory; the settings reach the registry when
// the program ends. TKProgramOptionsValues holds what the dialog shows, without widgets.

#include "KnDialog.h"
#include "KnModalRunner.h"

#include <QMetaObject>
#include <QString>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TKProgramSettings;

// The choices of the dialog as plain values.
struct TKProgramOptionsValues
{
  bool Toolbar = true;
  bool Statusbar = true;
  bool TitlePanel = false;
  int ProjectOnStartup = 0;     // the chosen radio button: 0 none, 1 last used, 2 new project
  bool WindowsStyleEnterKey = true;
  int SaveOnCalculation = 0;    // 0 Always Save, 1 Always Save As; another value selects neither
  bool SaveLastUsed = true;     // "Save current dir as working dir"
  QString WorkingDirectory;
  bool UseGeoDatabase = false;
  QString GeoDatabase;
  int InterfaceLanguageIndex = 1;
  int OutputLanguageIndex = 1;

  // What the dialog shows for Settings; CurrentFolder stands for the working folder while the
  // current folder is kept as the working folder. A start-up value other than 0-2 shows "No
  // project".
  static TKProgramOptionsValues FromSettings(const TKProgramSettings& settings, const QString& currentFolder);
  // Stores the values (the languages through the settings, which also switch the texts);
  // a SaveOnCalculation other than 0 or 1 leaves the setting as it is.
  void ApplyToSettings(TKProgramSettings& settings) const;
};

// A language the user can choose: its slot (0-4) and the name shown.
struct TKLanguageChoice
{
  int Slot = 0;
  QString Name;
};

// The enabled slots below Count with their names: the interface list with the names in the
// interface language, the output list with the built-in names.
std::vector<TKLanguageChoice> InterfaceLanguageChoices(const TKProgramSettings& settings, int count);
std::vector<TKLanguageChoice> OutputLanguageChoices(const TKProgramSettings& settings, int count);

class TKProgramOptionsDlg : public TKDialog
{
  Q_OBJECT

public:
  explicit TKProgramOptionsDlg(QWidget* parent = nullptr);
  ~TKProgramOptionsDlg() override;

  // The settings to edit (not owned); set by the opener before ShowModal.
  TKProgramSettings* Settings() const { return FSettings; }
  void SetSettings(TKProgramSettings* settings) { FSettings = settings; }
  int InterfaceLanguageIndex() const { return FInterfaceLanguageIndex; }
  void SetInterfaceLanguageIndex(int value) { FInterfaceLanguageIndex = value; }
  int OutputLanguageIndex() const { return FOutputLanguageIndex; }
  void SetOutputLanguageIndex(int value) { FOutputLanguageIndex = value; }
  int LanguageCount() const { return FLanguageCount; }

  // The values the controls hold now.
  TKProgramOptionsValues ControlsToValues() const;
  void ValuesToControls(const TKProgramOptionsValues& values);

  // The edit and its browse button are enabled only while the current folder is not kept as
  // the working folder.
  void UpdateWorkingDirectoryControls();
  // True when the sibling database is not used, its edit is empty, the focus goes to
  // FocusTarget among Cancel, the database browse button and the check box, or the file
  // exists; otherwise beeps, says so and puts the focus back into the edit.
  bool CheckGeoDatabaseFile(QWidget* focusTarget = nullptr);
  void FillLanguageComboBoxes();

  QTabWidget* OptionsPageControl() const { return FOptionsPageControl; }
  QCheckBox* ToolbarCheckBox() const { return FToolbarCheckBox; }
  QCheckBox* StatusbarCheckBox() const { return FStatusbarCheckBox; }
  QCheckBox* TitlePanelCheckBox() const { return FTitlePanelCheckBox; }
  QGroupBox* StartupGroupBox() const { return FStartupGroupBox; }
  QRadioButton* StartNoProjectRadioButton() const { return FStartNoProjectRadioButton; }
  QRadioButton* StartLastProjectRadioButton() const { return FStartLastProjectRadioButton; }
  QRadioButton* StartNewRadioButton() const { return FStartNewRadioButton; }
  QGroupBox* SaveOnCalculationGroupBox() const { return FSaveOnCalculationGroupBox; }
  QRadioButton* AlwaysSaveRadioButton() const { return FAlwaysSaveRadioButton; }
  QRadioButton* AlwaysSaveAsRadioButton() const { return FAlwaysSaveAsRadioButton; }
  QCheckBox* HaltOnWarningsCheckBox() const { return FHaltOnWarningsCheckBox; }
  QGroupBox* UseEnterKeyToRadioGroup() const { return FUseEnterKeyToRadioGroup; }
  // The chosen item of the Enter-key group: 0 Windows style, 1 DOS style.
  int UseEnterKeyItemIndex() const;
  QCheckBox* SaveLastUsedCheckBox() const { return FSaveLastUsedCheckBox; }
  QLineEdit* WorkingDirectoryEdit() const { return FWorkingDirectoryEdit; }
  QPushButton* BrowseButton() const { return FBrowseButton; }
  QCheckBox* UseGeoDatabaseCheckBox() const { return FUseGeoDatabaseCheckBox; }
  QLineEdit* GeoDatabaseDirectoryEdit() const { return FGeoDatabaseDirectoryEdit; }
  QPushButton* BrowseGeoDatabaseButton() const { return FBrowseGeoDatabaseButton; }
  QComboBox* InterfaceComboBox() const { return FInterfaceComboBox; }
  QComboBox* OutputComboBox() const { return FOutputComboBox; }
  bool IsLanguageTabVisible() const;
  // The prompt for the sibling database: an existing project database file.
  const TKFilePrompt& InterbaseOpenDialog() const { return FInterbaseOpenDialog; }

  void BrowseButtonClick();
  void BrowseGeoDatabaseButtonClick();

protected:
  void FormCreate() override;
  void FormShow() override;
  void UpdateCaptions() override;
  // Stores the choices only when every field lets go of the focus and the sibling database
  // passes its check; otherwise the dialog stays open.
  void OkButtonClick() override;

private:
  void FormDestroy();
  void FocusChanged(QWidget* oldWidget, QWidget* newWidget);
  void WorkingDirectoryEditExit(QWidget* focusTarget);
  void UpdateGeoDatabaseControls();
  void SaveLastUsedCheckBoxClick();
  void UseGeoDatabaseCheckBoxClick();
  void InterfaceComboBoxChange(int index);
  void OutputComboBoxChange(int index);
  // Gives the edit the focus again after a refused exit.
  void RefuseExit(QLineEdit* edit, const QString& message);

  TKProgramSettings* FSettings = nullptr;
  int FInterfaceLanguageIndex = 1;
  int FOutputLanguageIndex = 1;
  int FLanguageCount = 5;
  std::vector<TKLanguageChoice> FInterfaceLanguages;
  std::vector<TKLanguageChoice> FOutputLanguages;
  // The values shown, so that OK keeps what no control shows ("Save on calculation" 2).
  TKProgramOptionsValues FShownValues;
  TKFilePrompt FInterbaseOpenDialog;
  QMetaObject::Connection FFocusConnection;
  bool FInExitCheck = false;

  QTabWidget* FOptionsPageControl;
  QCheckBox* FToolbarCheckBox;
  QCheckBox* FStatusbarCheckBox;
  QCheckBox* FTitlePanelCheckBox;
  QGroupBox* FStartupGroupBox;
  QRadioButton* FStartNoProjectRadioButton;
  QRadioButton* FStartLastProjectRadioButton;
  QRadioButton* FStartNewRadioButton;
  QButtonGroup* FStartupButtons;
  QGroupBox* FSaveOnCalculationGroupBox;
  QRadioButton* FAlwaysSaveRadioButton;
  QRadioButton* FAlwaysSaveAsRadioButton;
  QButtonGroup* FSaveOnCalculationButtons;
  QCheckBox* FHaltOnWarningsCheckBox;
  QGroupBox* FUseEnterKeyToRadioGroup;
  QRadioButton* FEnterWindowsRadioButton;
  QRadioButton* FEnterDosRadioButton;
  QButtonGroup* FUseEnterKeyButtons;
  QCheckBox* FSaveLastUsedCheckBox;
  QLabel* FWorkingDirectoryLabel;
  QLineEdit* FWorkingDirectoryEdit;
  QPushButton* FBrowseButton;
  QCheckBox* FUseGeoDatabaseCheckBox;
  QLabel* FGeoDatabaseDirectoryLabel;
  QLineEdit* FGeoDatabaseDirectoryEdit;
  QPushButton* FBrowseGeoDatabaseButton;
  QLabel* FInterfaceLabel;
  QComboBox* FInterfaceComboBox;
  QLabel* FOutputLabel;
  QComboBox* FOutputComboBox;
};

// What Tools > Options asks of the main window.
class TKProgramOptionsHost
{
public:
  virtual ~TKProgramOptionsHost();
  // Tool bar, status line and title panel follow the program settings.
  virtual void ApplyViewSettings() = 0;
  // After the dialog closed, whatever the answer.
  virtual void AfterProgramOptions() = 0;
  // The interface language changed: every window takes its texts again.
  virtual void LanguageChanged() = 0;
};

// Tools > Options: the dialog on the program's settings, owned by Owner; OK applies the view
// settings; afterwards the host always hears AfterProgramOptions, and LanguageChanged when
// the interface language differs from before.
void RunProgramOptionsCommand(QWidget* owner, TKProgramOptionsHost& host);
