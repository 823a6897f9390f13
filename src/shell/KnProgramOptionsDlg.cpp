/*
 * Builds the dialog for the program's options and moves values between the stored settings and the
 * controls. FromSettings gathers them in one value object, ValuesToControls shows it and keeps a
 * copy, and on OK ControlsToValues lays the controls over that copy and ApplyToSettings writes the
 * result back. The settings must therefore be given to the dialog before it is shown. Leaving the
 * folder or database field starts a check that can send the focus back, and OkButtonClick uses the
 * same focus move as its gate. RunProgramOptionsCommand runs the dialog and tells its host what to
 * refresh afterwards.
 */
#include "KnProgramOptionsDlg.h"

#include "KnGlobalConstants.h"
#include "KnMessageDlg.h"
#include "KnProgramSettings.h"
#include "KnStrings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace
{
constexpr int HelpContextProgramOptions = 163;
// These are positions in the tab widget, so they must follow the order of the addTab calls in the
// constructor; a tab inserted between them would shift the titles and the visibility test to the
// wrong sheet.
constexpr int TabView = 0;
constexpr int TabGeneral = 1;
constexpr int TabLocations = 2;
constexpr int TabLanguage = 3;

// A row whose slots all read the English text.
constexpr TSL SameInAll(const char* text)
{
  return {{text, text, text, text, text}};
}

constexpr TSL SProgramOptions = SameInAll("Program Options");
constexpr TSL STabView = {{"Beeld", "View", "View", "View", "View"}};
constexpr TSL STabGeneral = {{"Algemeen", "General", "General", "General", "General"}};
constexpr TSL STabLocations = {{"Locaties", "Locations", "Locations", "Locations", "Locations"}};
constexpr TSL STabLanguage = {{"Taal", "Language", "Language", "Language", "Language"}};
constexpr TSL SToolbar = SameInAll("Toolbar");
constexpr TSL SStatusbar = SameInAll("Status bar");
constexpr TSL STitlePanel = SameInAll("Title panel");
constexpr TSL SStartupWith = SameInAll("Startup with");
constexpr TSL SNoProject = SameInAll("No project");
constexpr TSL SLastUsedProject = SameInAll("Last used project");
constexpr TSL SNewProject = SameInAll("New project");
constexpr TSL SSaveOnCalculation = SameInAll("Save on Calculation");
constexpr TSL SAlwaysSave = SameInAll("Always Save");
constexpr TSL SAlwaysSaveAs = SameInAll("Always Save As");
constexpr TSL SHaltOnWarnings = SameInAll("Halt on warnings");
constexpr TSL SUseEnterKeyTo = SameInAll("Use Enter key to");
constexpr TSL SEnterWindowsStyle = SameInAll("Press the default button (Windows-style)");
constexpr TSL SEnterDosStyle = SameInAll("Set focus to the next control (DOS-style)");
constexpr TSL SSaveLastUsed = SameInAll("Save last used current directory as working directory");
constexpr TSL SWorkingDirectory = SameInAll("Working directory");
constexpr TSL SUseGeoDatabase = SameInAll("Use Petrovault database");
constexpr TSL SGeoDatabase = SameInAll("Petrovault database");
constexpr TSL SInterfaceLanguage = SameInAll("Interface language");
constexpr TSL SOutputLanguage = SameInAll("Output language");
constexpr TSL SSelectLanguageHint = SameInAll("Select language|Select language for plot header");
constexpr TSL SGeoDatabaseNotExist = SameInAll("Petrovault database %1 does not exist.");

QString Quoted(const QString& text)
{
  // An apostrophe inside the text is doubled so that the closing one stays recognisable: it's here
  // becomes 'it''s here'.
  QString doubled = text;
  doubled.replace(u'\'', QStringLiteral("''"));
  return u'\'' + doubled + u'\'';
}

template <class T>
T* Named(T* widget, const char* name)
{
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// Checks the button of Id in an exclusive group, or none when no button has that id.
void CheckButtonOf(QButtonGroup* group, int id)
{
  if (QAbstractButton* button = group->button(id))
  {
    button->setChecked(true);
    return;
  }
  // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted for
  // that moment. Afterwards checkedId() gives -1, which ControlsToValues takes as no choice for
  // saving on calculation.
  if (QAbstractButton* checked = group->checkedButton())
  {
    group->setExclusive(false);
    checked->setChecked(false);
    group->setExclusive(true);
  }
}

// Both language lists are built here; the two member pointers choose which test and which name
// apply. Disabled slots are left out, so a position in the result is not a slot number: with slots
// 0 and 2 enabled, position 1 holds slot 2. A count of zero gives an empty list.
std::vector<TKLanguageChoice> LanguageChoices(int count, bool (TKProgramSettings::*enabled)(int) const,
                                              QString (TKProgramSettings::*name)(int) const,
                                              const TKProgramSettings& settings)
{
  std::vector<TKLanguageChoice> choices;
  for (int slot = 0; slot < count; ++slot)
    if ((settings.*enabled)(slot))
      choices.push_back({slot, (settings.*name)(slot)});
  return choices;
}

void FillCombo(QComboBox* combo, const std::vector<TKLanguageChoice>& choices, int current)
{
  // Clearing and refilling moves the current index, and listeners must not take that for a choice.
  const QSignalBlocker blocker(combo);
  combo->clear();
  for (const TKLanguageChoice& choice : choices)
  {
    combo->addItem(choice.Name, choice.Slot);
    // When no entry matches, Qt leaves the first added item current, while the dialog's index
    // field keeps the stored slot until the user picks an entry.
    if (choice.Slot == current)
      combo->setCurrentIndex(combo->count() - 1);
  }
}
} // namespace

// --- Values -------------------------------------------------------------------------------------

TKProgramOptionsValues TKProgramOptionsValues::FromSettings(const TKProgramSettings& settings,
                                                            const QString& currentFolder)
{
  TKProgramOptionsValues values;
  values.InterfaceLanguageIndex = settings.InterfaceLanguageIndex();
  values.OutputLanguageIndex = settings.OutputLanguageIndex();
  values.Toolbar = settings.ShowToolbar();
  values.Statusbar = settings.ShowStatusbar();
  values.TitlePanel = settings.ShowTitlePanel();
  const int startup = settings.ProjectOnStartup();
  // A stored value outside 0 to 2 has no radio button; 7 or -1 is shown as 0, no project.
  values.ProjectOnStartup = startup >= 0 && startup <= 2 ? startup : 0;
  values.WindowsStyleEnterKey = settings.WindowsStyleEnterKey();
  values.SaveOnCalculation = settings.SaveOnCalculation();
  values.SaveLastUsed = settings.SaveCurrentDirAsWorkingDir();
  // While the last used folder is being saved, the dialog shows the folder the program is in now,
  // not the stored one.
  values.WorkingDirectory = values.SaveLastUsed ? currentFolder : settings.WorkingDirectory();
  values.UseGeoDatabase = settings.UsePetrovaultDatabase();
  values.GeoDatabase = settings.PetrovaultDatabase();
  return values;
}

void TKProgramOptionsValues::ApplyToSettings(TKProgramSettings& settings) const
{
  settings.SetLanguageInterface(InterfaceLanguageIndex);
  settings.SetLanguageOutput(OutputLanguageIndex);
  settings.SetShowStatusbar(Statusbar);
  settings.SetShowToolbar(Toolbar);
  settings.SetShowTitlePanel(TitlePanel);
  // Here the fallback is 1: anything but 0 and 2 is written as the last used project.
  settings.SetProjectOnStartup(ProjectOnStartup == 0 ? 0 : ProjectOnStartup == 2 ? 2 : 1);
  settings.SetWindowsStyleEnterKey(WindowsStyleEnterKey);
  // Values other than 0 and 1 have no radio button; the setting keeps what it had instead of
  // receiving them.
  if (SaveOnCalculation == 0 || SaveOnCalculation == 1)
    settings.SetSaveOnCalculation(SaveOnCalculation);
  settings.SetSaveCurrentDirAsWorkingDir(SaveLastUsed);
  settings.SetWorkingDirectory(WorkingDirectory);
  settings.SetUsePetrovaultDatabase(UseGeoDatabase);
  settings.SetPetrovaultDatabase(GeoDatabase);
}

std::vector<TKLanguageChoice> InterfaceLanguageChoices(const TKProgramSettings& settings, int count)
{
  // Interface languages take their name from GetLanguageName, output languages from
  // GetBuiltInLanguageName; the slots tested run from 0 to count - 1 in both.
  return LanguageChoices(count, &TKProgramSettings::IsInterfaceLanguageEnabled, &TKProgramSettings::GetLanguageName,
                         settings);
}

std::vector<TKLanguageChoice> OutputLanguageChoices(const TKProgramSettings& settings, int count)
{
  return LanguageChoices(count, &TKProgramSettings::IsOutputLanguageEnabled,
                         &TKProgramSettings::GetBuiltInLanguageName, settings);
}

// --- Dialog -------------------------------------------------------------------------------------

TKProgramOptionsDlg::TKProgramOptionsDlg(QWidget* parent)
  : TKDialog(parent)
{
  // Most widgets are created without captions here; UpdateCaptions fills them in, so the texts can
  // be set again without rebuilding the dialog.
  setObjectName(QStringLiteral("ProgramOptionsDlg"));
  SetHelpContext(HelpContextProgramOptions);
  setSizeGripEnabled(true);

  auto* clientLayout = new QVBoxLayout(ClientArea());
  clientLayout->setContentsMargins(8, 8, 8, 0);
  FOptionsPageControl = Named(new QTabWidget(ClientArea()), "OptionsPageControl");
  clientLayout->addWidget(FOptionsPageControl);

  // View
  auto* viewSheet = Named(new QWidget, "ViewTabSheet");
  auto* viewLayout = new QVBoxLayout(viewSheet);
  FToolbarCheckBox = Named(new QCheckBox(viewSheet), "ToolbarCheckBox");
  FStatusbarCheckBox = Named(new QCheckBox(viewSheet), "StatusbarCheckBox");
  FTitlePanelCheckBox = Named(new QCheckBox(viewSheet), "TitlePanelCheckBox");
  for (QCheckBox* box : {FToolbarCheckBox, FStatusbarCheckBox, FTitlePanelCheckBox})
    viewLayout->addWidget(box);
  viewLayout->addStretch(1);
  FOptionsPageControl->addTab(viewSheet, QString());

  // General: the two group boxes side by side share one row, and so one height.
  auto* generalSheet = Named(new QWidget, "GeneralTabSheet");
  auto* generalLayout = new QGridLayout(generalSheet);
  FStartupGroupBox = Named(new QGroupBox(generalSheet), "StartupGroupBox");
  auto* startupLayout = new QVBoxLayout(FStartupGroupBox);
  FStartNoProjectRadioButton = Named(new QRadioButton(FStartupGroupBox), "StartNoProjectRadioButton");
  FStartLastProjectRadioButton = Named(new QRadioButton(FStartupGroupBox), "StartLastProjectRadioButton");
  FStartNewRadioButton = Named(new QRadioButton(FStartupGroupBox), "StartNewRadioButton");
  FStartupButtons = new QButtonGroup(this);
  // The ids follow the order of the list below and are the values of ProjectOnStartup: 0 no
  // project, 1 last used, 2 new. Reordering the buttons would change the meaning of stored
  // settings.
  int id = 0;
  for (QRadioButton* button : {FStartNoProjectRadioButton, FStartLastProjectRadioButton, FStartNewRadioButton})
  {
    startupLayout->addWidget(button);
    FStartupButtons->addButton(button, id++);
  }
  startupLayout->addStretch(1);
  FStartNoProjectRadioButton->setChecked(true);

  FSaveOnCalculationGroupBox = Named(new QGroupBox(generalSheet), "SaveOnCalculationGroupBox");
  auto* saveLayout = new QVBoxLayout(FSaveOnCalculationGroupBox);
  FAlwaysSaveRadioButton = Named(new QRadioButton(FSaveOnCalculationGroupBox), "AlwaysSaveRadioButton");
  FAlwaysSaveAsRadioButton = Named(new QRadioButton(FSaveOnCalculationGroupBox), "AlwaysSaveAsRadioButton");
  FSaveOnCalculationButtons = new QButtonGroup(this);
  // Ids 0 and 1 are the SaveOnCalculation values themselves. Neither button is checked here, so
  // until values arrive the group has no checked id.
  FSaveOnCalculationButtons->addButton(FAlwaysSaveRadioButton, 0);
  FSaveOnCalculationButtons->addButton(FAlwaysSaveAsRadioButton, 1);
  saveLayout->addWidget(FAlwaysSaveRadioButton);
  saveLayout->addWidget(FAlwaysSaveAsRadioButton);
  saveLayout->addStretch(1);

  FHaltOnWarningsCheckBox = Named(new QCheckBox(generalSheet), "HaltOnWarningsCheckBox");
  FHaltOnWarningsCheckBox->hide();

  FUseEnterKeyToRadioGroup = Named(new QGroupBox(generalSheet), "UseEnterKeyToRadioGroup");
  auto* enterLayout = new QVBoxLayout(FUseEnterKeyToRadioGroup);
  FEnterWindowsRadioButton = Named(new QRadioButton(FUseEnterKeyToRadioGroup), "UseEnterKeyToItem0");
  FEnterDosRadioButton = Named(new QRadioButton(FUseEnterKeyToRadioGroup), "UseEnterKeyToItem1");
  FUseEnterKeyButtons = new QButtonGroup(this);
  // Id 0 stands for WindowsStyleEnterKey true and id 1 for false, the reverse of the usual 0 and
  // 1.
  FUseEnterKeyButtons->addButton(FEnterWindowsRadioButton, 0);
  FUseEnterKeyButtons->addButton(FEnterDosRadioButton, 1);
  enterLayout->addWidget(FEnterWindowsRadioButton);
  enterLayout->addWidget(FEnterDosRadioButton);

  generalLayout->addWidget(FStartupGroupBox, 0, 0);
  generalLayout->addWidget(FSaveOnCalculationGroupBox, 0, 1);
  generalLayout->addWidget(FHaltOnWarningsCheckBox, 1, 0, 1, 2);
  generalLayout->addWidget(FUseEnterKeyToRadioGroup, 2, 0, 1, 2);
  generalLayout->setRowStretch(3, 1);
  FOptionsPageControl->addTab(generalSheet, QString());

  // Locations
  auto* locationsSheet = Named(new QWidget, "LocationsTabSheet");
  auto* locationsLayout = new QGridLayout(locationsSheet);
  FSaveLastUsedCheckBox = Named(new QCheckBox(locationsSheet), "SaveLastUsedCheckBox");
  FWorkingDirectoryLabel = Named(new QLabel(locationsSheet), "WorkingDirectoryLabel");
  FWorkingDirectoryEdit = Named(new QLineEdit(locationsSheet), "WorkingDirectoryEdit");
  FWorkingDirectoryLabel->setBuddy(FWorkingDirectoryEdit);
  FBrowseButton = Named(new QPushButton(QStringLiteral("..."), locationsSheet), "BrowseButton");
  FUseGeoDatabaseCheckBox = Named(new QCheckBox(locationsSheet), "UseGeoDatabaseCheckBox");
  FGeoDatabaseDirectoryLabel = Named(new QLabel(locationsSheet), "GeoDatabaseDirectoryLabel");
  FGeoDatabaseDirectoryEdit = Named(new QLineEdit(locationsSheet), "GeoDatabaseDirectoryEdit");
  FGeoDatabaseDirectoryLabel->setBuddy(FGeoDatabaseDirectoryEdit);
  FBrowseGeoDatabaseButton = Named(new QPushButton(QStringLiteral("..."), locationsSheet), "BrowseGeoDatabaseButton");
  for (QPushButton* button : {FBrowseButton, FBrowseGeoDatabaseButton})
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
  locationsLayout->addWidget(FSaveLastUsedCheckBox, 0, 0, 1, 2);
  locationsLayout->addWidget(FWorkingDirectoryLabel, 1, 0, 1, 2);
  locationsLayout->addWidget(FWorkingDirectoryEdit, 2, 0);
  locationsLayout->addWidget(FBrowseButton, 2, 1);
  locationsLayout->addWidget(FUseGeoDatabaseCheckBox, 3, 0, 1, 2);
  locationsLayout->addWidget(FGeoDatabaseDirectoryLabel, 4, 0, 1, 2);
  locationsLayout->addWidget(FGeoDatabaseDirectoryEdit, 5, 0);
  locationsLayout->addWidget(FBrowseGeoDatabaseButton, 5, 1);
  locationsLayout->setRowStretch(6, 1);
  // The sibling database is never offered by this program.
  for (QWidget* control : std::initializer_list<QWidget*>{FUseGeoDatabaseCheckBox, FGeoDatabaseDirectoryLabel,
                                                          FGeoDatabaseDirectoryEdit, FBrowseGeoDatabaseButton})
    control->hide();
  FOptionsPageControl->addTab(locationsSheet, QString());

  // Language
  auto* languageSheet = Named(new QWidget, "LanguageTabSheet");
  auto* languageLayout = new QGridLayout(languageSheet);
  FInterfaceLabel = Named(new QLabel(languageSheet), "InterfaceLabel");
  FInterfaceComboBox = Named(new QComboBox(languageSheet), "InterfaceComboBox");
  FInterfaceLabel->setBuddy(FInterfaceComboBox);
  FOutputLabel = Named(new QLabel(languageSheet), "OutputLabel");
  FOutputComboBox = Named(new QComboBox(languageSheet), "OutputComboBox");
  FOutputLabel->setBuddy(FOutputComboBox);
  languageLayout->addWidget(FInterfaceLabel, 0, 0);
  languageLayout->addWidget(FInterfaceComboBox, 0, 1);
  languageLayout->addWidget(FOutputLabel, 1, 0);
  languageLayout->addWidget(FOutputComboBox, 1, 1);
  languageLayout->setColumnStretch(1, 1);
  languageLayout->setRowStretch(2, 1);
  FOptionsPageControl->addTab(languageSheet, QString());

  // clicked and activated fire for the user's actions, not for setChecked or setCurrentIndex;
  // ValuesToControls therefore has to update the enabled states itself.
  connect(FSaveLastUsedCheckBox, &QCheckBox::clicked, this, [this] { SaveLastUsedCheckBoxClick(); });
  connect(FUseGeoDatabaseCheckBox, &QCheckBox::clicked, this, [this] { UseGeoDatabaseCheckBoxClick(); });
  connect(FBrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
  connect(FBrowseGeoDatabaseButton, &QPushButton::clicked, this, [this] { BrowseGeoDatabaseButtonClick(); });
  connect(FInterfaceComboBox, &QComboBox::activated, this, [this](int index) { InterfaceComboBoxChange(index); });
  connect(FOutputComboBox, &QComboBox::activated, this, [this](int index) { OutputComboBoxChange(index); });
  // Only a template: BrowseGeoDatabaseButtonClick copies it and adds the parent, caption and
  // folder.
  FInterbaseOpenDialog.Kind = TKFilePromptKind::Open;
  FInterbaseOpenDialog.Filter = QStringLiteral("Project databases (*.gdb *.fdb *.mdb)");
  FInterbaseOpenDialog.DefaultSuffix = QStringLiteral("gdb");
  // The exit checks run when a field gives the focus to another control of this dialog.
  FFocusConnection = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget* oldWidget, QWidget* newWidget) { FocusChanged(oldWidget, newWidget); });
  resize(460, 310);
}

TKProgramOptionsDlg::~TKProgramOptionsDlg()
{
  FormDestroy();
}

void TKProgramOptionsDlg::FormDestroy()
{
  // The children go after this object's own part: their focus changes must not reach it.
  disconnect(FFocusConnection);
}

void TKProgramOptionsDlg::FormCreate()
{
  TKDialog::FormCreate();
  // The :: takes the global constant. The count bounds the slots offered, so FormCreate has to run
  // before FormShow fills the combo boxes.
  FLanguageCount = ::LanguageCount;
  FInterfaceLanguages.reserve(size_t(FLanguageCount));
  FOutputLanguages.reserve(size_t(FLanguageCount));
}

void TKProgramOptionsDlg::FormShow()
{
  TKDialog::FormShow();
  FHaltOnWarningsCheckBox->hide();
  FOptionsPageControl->setCurrentIndex(TabView);
  // The values go in first because they set the language indexes that FillLanguageComboBoxes
  // selects by. Without settings both steps are skipped: combo boxes that were never filled stay
  // empty, so the Language tab is hidden below.
  if (FSettings)
  {
    ValuesToControls(TKProgramOptionsValues::FromSettings(*FSettings, QDir::currentPath()));
    FillLanguageComboBoxes();
  }
  // Only languages that can be chosen are listed; with at most one each there is no choice.
  FOptionsPageControl->setTabVisible(TabLanguage,
                                     FInterfaceComboBox->count() >= 2 || FOutputComboBox->count() >= 2);
}

void TKProgramOptionsDlg::UpdateCaptions()
{
  TKDialog::UpdateCaptions();
  setWindowTitle(LangText(SProgramOptions));
  FOptionsPageControl->setTabText(TabView, LangText(STabView));
  FOptionsPageControl->setTabText(TabGeneral, LangText(STabGeneral));
  FOptionsPageControl->setTabText(TabLocations, LangText(STabLocations));
  FOptionsPageControl->setTabText(TabLanguage, LangText(STabLanguage));
  FToolbarCheckBox->setText(LangText(SToolbar));
  FStatusbarCheckBox->setText(LangText(SStatusbar));
  FTitlePanelCheckBox->setText(LangText(STitlePanel));
  FStartupGroupBox->setTitle(LangText(SStartupWith));
  FStartNoProjectRadioButton->setText(LangText(SNoProject));
  FStartLastProjectRadioButton->setText(LangText(SLastUsedProject));
  FStartNewRadioButton->setText(LangText(SNewProject));
  FSaveOnCalculationGroupBox->setTitle(LangText(SSaveOnCalculation));
  FAlwaysSaveRadioButton->setText(LangText(SAlwaysSave));
  FAlwaysSaveAsRadioButton->setText(LangText(SAlwaysSaveAs));
  FHaltOnWarningsCheckBox->setText(LangText(SHaltOnWarnings));
  FUseEnterKeyToRadioGroup->setTitle(LangText(SUseEnterKeyTo));
  FEnterWindowsRadioButton->setText(LangText(SEnterWindowsStyle));
  FEnterDosRadioButton->setText(LangText(SEnterDosStyle));
  FSaveLastUsedCheckBox->setText(LangText(SSaveLastUsed));
  FWorkingDirectoryLabel->setText(LangText(SWorkingDirectory));
  FWorkingDirectoryEdit->setAccessibleName(LangText(SWorkingDirectory));
  // The button shows only dots, which tell a screen reader nothing, so it gets a spoken name.
  FBrowseButton->setAccessibleName(QStringLiteral("Browse for the working directory"));
  FUseGeoDatabaseCheckBox->setText(LangText(SUseGeoDatabase));
  FGeoDatabaseDirectoryLabel->setText(LangText(SGeoDatabase));
  FGeoDatabaseDirectoryEdit->setAccessibleName(LangText(SGeoDatabase));
  FBrowseGeoDatabaseButton->setAccessibleName(QStringLiteral("Browse for the database"));
  FInterfaceLabel->setText(LangText(SInterfaceLanguage));
  FInterfaceComboBox->setAccessibleName(LangText(SInterfaceLanguage));
  FOutputLabel->setText(LangText(SOutputLanguage));
  FOutputComboBox->setAccessibleName(LangText(SOutputLanguage));
  for (QComboBox* combo : {FInterfaceComboBox, FOutputComboBox})
    SetWidgetHint(combo, LangText(SSelectLanguageHint));
}

int TKProgramOptionsDlg::UseEnterKeyItemIndex() const
{
  // -1 when neither button is checked; ControlsToValues then reads DOS-style, since just 0 counts
  // as Windows-style.
  return FUseEnterKeyButtons->checkedId();
}

bool TKProgramOptionsDlg::IsLanguageTabVisible() const
{
  return FOptionsPageControl->isTabVisible(TabLanguage);
}

void TKProgramOptionsDlg::ValuesToControls(const TKProgramOptionsValues& values)
{
  // Kept as the base for ControlsToValues, so a value no control can express comes back as it was.
  FShownValues = values;
  // The chosen languages live in these two fields, not in the combo boxes, which
  // FillLanguageComboBoxes sets from them later.
  FInterfaceLanguageIndex = values.InterfaceLanguageIndex;
  FOutputLanguageIndex = values.OutputLanguageIndex;
  FToolbarCheckBox->setChecked(values.Toolbar);
  FStatusbarCheckBox->setChecked(values.Statusbar);
  FTitlePanelCheckBox->setChecked(values.TitlePanel);
  CheckButtonOf(FStartupButtons, values.ProjectOnStartup);
  CheckButtonOf(FUseEnterKeyButtons, values.WindowsStyleEnterKey ? 0 : 1);
  // Traced with a stored value of 2: no button has that id, so both end up unchecked, checkedId()
  // is -1, ControlsToValues keeps the 2 from FShownValues, and ApplyToSettings leaves the setting
  // alone.
  CheckButtonOf(FSaveOnCalculationButtons, values.SaveOnCalculation);
  FWorkingDirectoryEdit->setText(values.WorkingDirectory);
  FSaveLastUsedCheckBox->setChecked(values.SaveLastUsed);
  UpdateWorkingDirectoryControls();
  // These controls are hidden but still filled, so that OK writes the stored database settings
  // back instead of blanks.
  FUseGeoDatabaseCheckBox->setChecked(values.UseGeoDatabase);
  FGeoDatabaseDirectoryEdit->setText(values.GeoDatabase);
  UpdateGeoDatabaseControls();
}

TKProgramOptionsValues TKProgramOptionsDlg::ControlsToValues() const
{
  TKProgramOptionsValues values = FShownValues;
  values.InterfaceLanguageIndex = FInterfaceLanguageIndex;
  values.OutputLanguageIndex = FOutputLanguageIndex;
  values.Toolbar = FToolbarCheckBox->isChecked();
  values.Statusbar = FStatusbarCheckBox->isChecked();
  values.TitlePanel = FTitlePanelCheckBox->isChecked();
  // The middle button is the remaining case: with neither the first nor the last checked the
  // result is 1.
  values.ProjectOnStartup = FStartNoProjectRadioButton->isChecked() ? 0 : FStartNewRadioButton->isChecked() ? 2 : 1;
  values.WindowsStyleEnterKey = UseEnterKeyItemIndex() == 0;
  if (FSaveOnCalculationButtons->checkedId() >= 0)
    values.SaveOnCalculation = FSaveOnCalculationButtons->checkedId();
  values.SaveLastUsed = FSaveLastUsedCheckBox->isChecked();
  values.WorkingDirectory = FWorkingDirectoryEdit->text();
  values.UseGeoDatabase = FUseGeoDatabaseCheckBox->isChecked();
  values.GeoDatabase = FGeoDatabaseDirectoryEdit->text();
  return values;
}

void TKProgramOptionsDlg::UpdateWorkingDirectoryControls()
{
  // The edit is locked while the last used folder is saved, because the path is then the program's
  // to fill in and not one to type. Ticking or clearing the box leaves the text as it is.
  const bool editable = !FSaveLastUsedCheckBox->isChecked();
  FWorkingDirectoryEdit->setEnabled(editable);
  FBrowseButton->setEnabled(editable);
}

void TKProgramOptionsDlg::UpdateGeoDatabaseControls()
{
  const bool used = FUseGeoDatabaseCheckBox->isChecked();
  FGeoDatabaseDirectoryEdit->setEnabled(used);
  FBrowseGeoDatabaseButton->setEnabled(used);
}

void TKProgramOptionsDlg::SaveLastUsedCheckBoxClick()
{
  UpdateWorkingDirectoryControls();
}

void TKProgramOptionsDlg::UseGeoDatabaseCheckBoxClick()
{
  UpdateGeoDatabaseControls();
}

void TKProgramOptionsDlg::FillLanguageComboBoxes()
{
  if (!FSettings)
    return;
  // The vectors must hold the same entries in the same order as the combo boxes, since the change
  // handlers use the combo index to look up the slot. Refilling one without the other would select
  // the wrong language.
  FInterfaceLanguages = InterfaceLanguageChoices(*FSettings, FLanguageCount);
  FOutputLanguages = OutputLanguageChoices(*FSettings, FLanguageCount);
  FillCombo(FInterfaceComboBox, FInterfaceLanguages, FInterfaceLanguageIndex);
  FillCombo(FOutputComboBox, FOutputLanguages, FOutputLanguageIndex);
}

void TKProgramOptionsDlg::InterfaceComboBoxChange(int index)
{
  // The index is a row of the combo box and the setting needs a slot: with slots 0 and 2 listed,
  // choosing row 1 stores 2. A row outside the list, such as -1 for none, changes nothing.
  if (index >= 0 && index < int(FInterfaceLanguages.size()))
    FInterfaceLanguageIndex = FInterfaceLanguages[size_t(index)].Slot;
}

void TKProgramOptionsDlg::OutputComboBoxChange(int index)
{
  if (index >= 0 && index < int(FOutputLanguages.size()))
    FOutputLanguageIndex = FOutputLanguages[size_t(index)].Slot;
}

// Receives the focus changes of the whole application, with null for newWidget when the focus
// leaves it. Qt reports them after the focus has moved, so a check cannot prevent the move; it can
// only put the focus back through RefuseExit.
void TKProgramOptionsDlg::FocusChanged(QWidget* oldWidget, QWidget* newWidget)
{
  // Only moves inside this dialog count; a message box taking the focus is no exit, and the
  // focus put back after a refusal starts no second check.
  if (FInExitCheck || !newWidget || !isAncestorOf(newWidget))
    return;
  // RefuseExit opens a message box and calls setFocus, both of which can come back into this
  // method before it has returned; the flag turns those calls away.
  FInExitCheck = true;
  if (oldWidget == FWorkingDirectoryEdit)
    WorkingDirectoryEditExit(newWidget);
  else if (oldWidget == FGeoDatabaseDirectoryEdit)
    CheckGeoDatabaseFile(newWidget);
  FInExitCheck = false;
}

void TKProgramOptionsDlg::RefuseExit(QLineEdit* edit, const QString& message)
{
  QApplication::beep();
  ShowCenteredMessageDlg(message, TKMsgDlgType::Information, TKMsgButton::OK, 0);
  // Done after the box has closed, as a focus set earlier would be lost to the box.
  edit->setFocus(Qt::OtherFocusReason);
}

void TKProgramOptionsDlg::WorkingDirectoryEditExit(QWidget* focusTarget)
{
  const QString folder = FWorkingDirectoryEdit->text();
  // An empty path is allowed. Cancel and the browse button are let through so that a wrong path
  // can be dropped or replaced without a message first.
  if (folder.isEmpty() || focusTarget == CancelButton() || focusTarget == FBrowseButton)
    return;
  if (!QFileInfo(folder).isDir())
    RefuseExit(FWorkingDirectoryEdit, QStringLiteral("The folder %1 does not exist.").arg(Quoted(folder)));
}

// True means the field may be left. FocusChanged calls it for its message and focus move and
// ignores the result, while OkButtonClick uses the result to stop before anything is written.
bool TKProgramOptionsDlg::CheckGeoDatabaseFile(QWidget* focusTarget)
{
  const QString file = FGeoDatabaseDirectoryEdit->text();
  if (!FUseGeoDatabaseCheckBox->isChecked() || file.isEmpty())
    return true;
  // These targets are the ways out of a wrong path: giving up, choosing another file, or clearing
  // the check box so that no file is needed.
  if (focusTarget
      && (focusTarget == CancelButton() || focusTarget == FBrowseGeoDatabaseButton
          || focusTarget == FUseGeoDatabaseCheckBox))
    return true;
  if (QFileInfo(file).isFile())
    return true;
  RefuseExit(FGeoDatabaseDirectoryEdit, LangText(SGeoDatabaseNotExist).arg(Quoted(file)));
  return false;
}

void TKProgramOptionsDlg::BrowseButtonClick()
{
  TKFilePrompt prompt;
  prompt.Kind = TKFilePromptKind::Folder;
  prompt.Parent = this;
  prompt.Caption = QStringLiteral("Select working directory");
  prompt.Directory = FWorkingDirectoryEdit->text();
  const TKFilePromptResult answer = ModalRunner().PromptForFiles(prompt);
  if (answer.Accepted && !answer.File().isEmpty())
    FWorkingDirectoryEdit->setText(answer.File());
}

void TKProgramOptionsDlg::BrowseGeoDatabaseButtonClick()
{
  // Copying keeps the shared filter and suffix intact, so one call leaves nothing behind for the
  // next.
  TKFilePrompt prompt = FInterbaseOpenDialog;
  prompt.Parent = this;
  prompt.Caption = QStringLiteral("Open project database");
  const QString current = FGeoDatabaseDirectoryEdit->text();
  // The prompt opens in the folder of the present file: for /data/wells.gdb that is /data. With no
  // file the template's folder applies.
  if (!current.isEmpty())
    prompt.Directory = QFileInfo(current).path();
  const TKFilePromptResult answer = ModalRunner().PromptForFiles(prompt);
  if (answer.Accepted && !answer.File().isEmpty())
    FGeoDatabaseDirectoryEdit->setText(answer.File());
}

void TKProgramOptionsDlg::OkButtonClick()
{
  // Taking the focus runs the exit check of the field being left; a refusal keeps it there.
  OkButton()->setFocus(Qt::OtherFocusReason);
  // If the exit check refused, the focus is back in the field. The result is then 0, no setting is
  // written and the base OkButtonClick is not reached.
  if (focusWidget() != OkButton())
  {
    setResult(0);
    return;
  }
  // The focus move checks just the field being left. This call also covers a database path that
  // did not have the focus, for instance one filled in from the settings.
  if (!CheckGeoDatabaseFile(OkButton()))
  {
    setResult(0);
    return;
  }
  const TKProgramOptionsValues values = ControlsToValues();
  if (FSettings)
    values.ApplyToSettings(*FSettings);
  // A folder the user typed becomes the current one; one that is missing changes nothing.
  if (!values.SaveLastUsed && !values.WorkingDirectory.isEmpty())
    QDir::setCurrent(values.WorkingDirectory);
  // Comes last, so that a refusal above never gets this far and the new settings are in place
  // before the base class acts.
  TKDialog::OkButtonClick();
}

// --- Tools > Options ---------------------------------------------------------------------------

TKProgramOptionsHost::~TKProgramOptionsHost() = default;

void RunProgramOptionsCommand(QWidget* owner, TKProgramOptionsHost& host)
{
  TKProgramSettings& settings = GlobalProgramSettings();
  // Read before the dialog can write to the settings; afterwards the old index could not be known.
  const int languageBefore = settings.InterfaceLanguageIndex();
  {
    // The inner block destroys the dialog before AfterProgramOptions and LanguageChanged run, so
    // the host does its work with the dialog already gone.
    std::unique_ptr<TKProgramOptionsDlg> dlg(TKForm::CreateForm<TKProgramOptionsDlg>(owner));
    // FormShow reads the values from these settings, so this must come before ShowModal.
    dlg->SetSettings(&settings);
    if (dlg->ShowModal() == QDialog::Accepted)
      host.ApplyViewSettings();
  }
  // Runs after Cancel too, unlike ApplyViewSettings.
  host.AfterProgramOptions();
  // The host hears of a language change only if the index differs, so OK with the same language
  // causes no switch.
  if (settings.InterfaceLanguageIndex() != languageBefore)
    host.LanguageChanged();
}
