/*
 * Edits the title block of a settings object: the constructor builds the widgets, FormShow copies
 * the settings into them, and OkButtonClick copies them back once the base dialog has accepted.
 * The settings are held by reference, so they must outlive the dialog. The date has two sources:
 * with the current date in use the field shows today's date and is disabled, otherwise it shows
 * the stored stamp and can be edited. Labels stay without text until UpdateCaptions fills them.
 */
#include "KnProjectSettingsPagedDlg.h"

#include "KnProjectSettings.h"
#include "KnStrings.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace
{
// The texts of each table stand in the order Dutch, English, German, French, and a fifth entry
// that repeats the English one. A new table must keep this order.
const TSL SIdentificationTab = {{"Identificatie", "Identification", "Identifikation", "Identification", "Identification"}};
const TSL SSaveAsDefault = {{"Als standaard opslaan", "Save as default", "Als Standard speichern",
                             "Enregistrer par défaut", "Save as default"}};
const TSL STitle1 = {{"Titel 1", "Title 1", "Titel 1", "Titre 1", "Title 1"}};
const TSL STitle2 = {{"Titel 2", "Title 2", "Titel 2", "Titre 2", "Title 2"}};
const TSL SDate = {{"Datum", "Date", "Datum", "Date", "Date"}};
const TSL SDrawnBy = {{"Getekend door", "Drawn by", "Gezeichnet von", "Dessiné par", "Drawn by"}};
const TSL SProjectId = {{"Project-ID", "Project ID", "Projekt-ID", "ID du projet", "Project ID"}};
const TSL SAnnexId = {{"Bijlage-ID", "Annex ID", "Anlage-ID", "ID de l'annexe", "Annex ID"}};
const TSL SUseCurrentDate = {{"Huidige datum gebruiken", "Use current date", "Aktuelles Datum verwenden",
                              "Utiliser la date du jour", "Use current date"}};

// Used for both the length limit and the text of the date field, so the two agree on the format.
QString Today()
{
  return ShortDateText(QDate::currentDate());
}
} // namespace

TKProjectSettingsPagedDlg::TKProjectSettingsPagedDlg(TKProjectSettings& settings, QWidget* parent)
  : TKDialog(parent)
  , FSettings(settings)
{
  setObjectName(QStringLiteral("ProjectSettingsPagedDlg"));
  setWindowTitle(QStringLiteral("Project Properties"));
  SetHelpContext(166);

  auto* clientLayout = new QVBoxLayout(ClientArea());
  clientLayout->setContentsMargins(8, 8, 8, 0);
  FPageControl = new QTabWidget(ClientArea());
  FPageControl->setObjectName(QStringLiteral("ProjectSettingsPageControl"));
  clientLayout->addWidget(FPageControl);
  FGeneralTabSheet = new QWidget(FPageControl);
  FGeneralTabSheet->setObjectName(QStringLiteral("GeneralTabSheet"));
  FPageControl->addTab(FGeneralTabSheet, QStringLiteral("Identification"));

  auto* grid = new QGridLayout(FGeneralTabSheet);
  // The numbers are the most characters each field accepts. The 10 for the date is only a starting
  // value, which FormShow raises when the short date is longer.
  FTitle1Edit = AddEdit(FGeneralTabSheet, "ProjectTitle1Edit", "ProjectTitle1Label", 50, FTitle1Label);
  FTitle2Edit = AddEdit(FGeneralTabSheet, "ProjectTitle2Edit", "ProjectTitle2Label", 50, FTitle2Label);
  FTitle3Edit = AddEdit(FGeneralTabSheet, "ProjectTitle3Edit", "ProjectTitle3Label", 50, FTitle3Label);
  FDateStampEdit = AddEdit(FGeneralTabSheet, "DateStampEdit", "DateStampLabel", 10, FDateLabel);
  FDrawnByEdit = AddEdit(FGeneralTabSheet, "DrawnByEdit", "DrawnByLabel", 4, FDrawnByLabel);
  FProjectIDEdit = AddEdit(FGeneralTabSheet, "ProjectIDEdit", "ProjectIDLabel", 20, FProjectIDLabel);
  FAnnexIDEdit = AddEdit(FGeneralTabSheet, "AnnexIDEdit", "AnnexIDLabel", 7, FAnnexIDLabel);
  FDateUseCurrentCheckBox = new QCheckBox(QStringLiteral("Use current date"), FGeneralTabSheet);
  FDateUseCurrentCheckBox->setObjectName(QStringLiteral("DateUseCurrentCheckBox"));

  // The titles take rows 0 to 2, the date row 3, drawer 4, project ID 5 and annex 6. That leaves
  // row at 7, an empty row that takes the spare height. Column 3 takes the spare width, so the
  // title edits spanning columns 1 to 3 grow while the short fields stay at the left.
  int row = 0;
  for (auto [label, edit] : {std::pair{FTitle1Label, FTitle1Edit}, std::pair{FTitle2Label, FTitle2Edit},
                             std::pair{FTitle3Label, FTitle3Edit}})
  {
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row++, 1, 1, 3);
  }
  grid->addWidget(FDateLabel, row, 0);
  grid->addWidget(FDateStampEdit, row, 1);
  grid->addWidget(FDateUseCurrentCheckBox, row++, 2, 1, 2);
  grid->addWidget(FDrawnByLabel, row, 0);
  grid->addWidget(FDrawnByEdit, row++, 1);
  grid->addWidget(FProjectIDLabel, row, 0);
  grid->addWidget(FProjectIDEdit, row++, 1);
  grid->addWidget(FAnnexIDLabel, row, 0);
  grid->addWidget(FAnnexIDEdit, row++, 1);
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(row, 1);
  // The short fields are as wide as 14 zeros in the current font, the project ID one and a half
  // times that: at 7 pixels a digit, 98 and 147 pixels.
  const int shortWidth = FDateStampEdit->fontMetrics().horizontalAdvance(QString(14, u'0'));
  for (QLineEdit* edit : {FDateStampEdit, FDrawnByEdit, FProjectIDEdit, FAnnexIDEdit})
    edit->setFixedWidth(edit == FProjectIDEdit ? shortWidth * 3 / 2 : shortWidth);
  // The check box was created after all the edits, so without this chain the Tab key would reach
  // it last instead of right after the date.
  setTabOrder(FTitle1Edit, FTitle2Edit);
  setTabOrder(FTitle2Edit, FTitle3Edit);
  setTabOrder(FTitle3Edit, FDateStampEdit);
  setTabOrder(FDateStampEdit, FDateUseCurrentCheckBox);
  setTabOrder(FDateUseCurrentCheckBox, FDrawnByEdit);
  setTabOrder(FDrawnByEdit, FProjectIDEdit);
  setTabOrder(FProjectIDEdit, FAnnexIDEdit);

  FSaveAsDefaultCheckBox = new QCheckBox(QStringLiteral("Save as default"), ButtonPanel());
  FSaveAsDefaultCheckBox->setObjectName(QStringLiteral("SaveAsDefaultCheckBox"));
  // The check box goes to the left of what the panel already holds: the 8 pixel gap takes position
  // 0 and the box position 1. With another kind of layout it remains a child of the panel but is
  // not placed.
  if (auto* panelLayout = qobject_cast<QHBoxLayout*>(ButtonPanel()->layout()))
  {
    panelLayout->insertSpacing(0, 8);
    panelLayout->insertWidget(1, FSaveAsDefaultCheckBox);
  }

  // The signal is clicked, not toggled, so the setChecked calls in FormShow do not run the
  // handler; FormShow sets the date field itself.
  connect(FDateUseCurrentCheckBox, &QCheckBox::clicked, this, [this] { DateUseCurrentCheckBoxClick(); });
  resize(460, 300);
}

TKProjectSettingsPagedDlg::~TKProjectSettingsPagedDlg() = default;

// Returns the edit and hands the label back through the reference parameter. Both belong to the
// page, which deletes them, but the caller must still place them in a layout. UpdateCaptions
// relies on the buddy link made here.
QLineEdit* TKProjectSettingsPagedDlg::AddEdit(QWidget* page, const char* name, const char* labelName, int maxLength,
                                              QLabel*& label)
{
  auto* edit = new QLineEdit(page);
  edit->setObjectName(QLatin1String(name));
  edit->setMaxLength(maxLength);
  label = new QLabel(page);
  label->setObjectName(QLatin1String(labelName));
  label->setBuddy(edit);
  return edit;
}

void TKProjectSettingsPagedDlg::FormCreate()
{
  TKDialog::FormCreate();
  // No start page is chosen. An index set before this runs is lost, so the opener must set it
  // afterwards.
  FStartPageIndex = -1;
  FAnnexIDEdit->setMaxLength(7);
}

// The date field gets its length limit before its text, because a QLineEdit cuts off text beyond
// the limit. A short date of 12 characters raises the limit to 12, one of 8 leaves it at 10.
void TKProjectSettingsPagedDlg::FormShow()
{
  TKDialog::FormShow();
  // Ten characters, or more where the user's short date is longer, so today's date fits.
  FDateStampEdit->setMaxLength(std::max(10, int(Today().size())));
  FProjectIDEdit->setText(FSettings.ProjectId);
  if (FSettings.UseCurrentDate)
  {
    FDateUseCurrentCheckBox->setChecked(true);
    FDateStampEdit->setText(Today());
    FDateStampEdit->setEnabled(false);
  }
  else
  {
    FDateUseCurrentCheckBox->setChecked(false);
    // A fixed date that was never given becomes today's, kept even when the dialog is cancelled.
    if (FSettings.DateStamp.isEmpty())
      FSettings.DateStamp = Today();
    FDateStampEdit->setText(FSettings.DateStamp);
    FDateStampEdit->setEnabled(true);
  }
  FDrawnByEdit->setText(FSettings.DrawnBy);
  FAnnexIDEdit->setText(FSettings.AnnexNum);
  FTitle1Edit->setText(FSettings.Title1);
  FTitle2Edit->setText(FSettings.Title2);
  FTitle3Edit->setText(FSettings.Title3);
  FSaveAsDefaultCheckBox->setChecked(false);
  FPageControl->setCurrentWidget(FGeneralTabSheet);
  FTitle1Edit->setFocus();
  // This comes after the default page and focus are set, so a valid index wins over them. With the
  // single page built here only 0 is valid; -1 means no choice.
  if (FStartPageIndex >= 0 && FStartPageIndex < FPageControl->count())
  {
    FPageControl->setCurrentIndex(FStartPageIndex);
    PageChanged();
  }
}

// The identification page needs nothing done here. In this class only FormShow calls it, so a
// user's click on a tab does not.
void TKProjectSettingsPagedDlg::PageChanged()
{
}

// Turning the option off shows the stamp held in the settings, not a date typed earlier in this
// dialog. The field can then be empty, since FormShow fills in a missing stamp only when the
// option was already off.
void TKProjectSettingsPagedDlg::DateUseCurrentCheckBoxClick()
{
  const bool useCurrent = FDateUseCurrentCheckBox->isChecked();
  FDateStampEdit->setEnabled(!useCurrent);
  FDateStampEdit->setText(useCurrent ? Today() : FSettings.DateStamp);
}

// The base class decides first whether the dialog is accepted; if it is not, the settings stay as
// they are.
void TKProjectSettingsPagedDlg::OkButtonClick()
{
  TKDialog::OkButtonClick();
  if (result() != QDialog::Accepted)
    return;
  FSettings.ProjectId = FProjectIDEdit->text();
  FSettings.UseCurrentDate = FDateUseCurrentCheckBox->isChecked();
  // Today's date shown in the disabled field is not stored, so an earlier fixed date survives
  // while the current date is in use.
  if (!FSettings.UseCurrentDate)
    FSettings.DateStamp = FDateStampEdit->text();
  FSettings.DrawnBy = FDrawnByEdit->text();
  FSettings.AnnexNum = FAnnexIDEdit->text();
  FSettings.Title1 = FTitle1Edit->text();
  FSettings.Title2 = FTitle2Edit->text();
  FSettings.Title3 = FTitle3Edit->text();
}

void TKProjectSettingsPagedDlg::UpdateCaptions()
{
  TKDialog::UpdateCaptions();
  // The tab is looked up by its widget, so the caption stays right if another page is put before
  // it.
  FPageControl->setTabText(FPageControl->indexOf(FGeneralTabSheet), LangText(SIdentificationTab));
  FSaveAsDefaultCheckBox->setText(LangText(SSaveAsDefault));
  FTitle1Label->setText(LangText(STitle1));
  FTitle2Label->setText(LangText(STitle2));
  FTitle3Label->setText(QStringLiteral("Title 3"));
  FDateLabel->setText(LangText(SDate));
  FDrawnByLabel->setText(LangText(SDrawnBy));
  FProjectIDLabel->setText(LangText(SProjectId));
  FAnnexIDLabel->setText(LangText(SAnnexId));
  FDateUseCurrentCheckBox->setText(LangText(SUseCurrentDate));
  // Edits are known to screen readers by their label.
  for (QLabel* label : {FTitle1Label, FTitle2Label, FTitle3Label, FDateLabel, FDrawnByLabel, FProjectIDLabel,
                        FAnnexIDLabel})
    label->buddy()->setAccessibleName(label->text());
}
