/*
 * Edits the start page number, page text and date option of the report settings. FormShow copies
 * the settings into the widgets, UpdatePageText chooses between the user's page text and the
 * default one, and an accepted OK copies the values back. The settings pointer may be null: the
 * widgets then keep their values and OK stores nothing. FShownUserDefined remembers which of the
 * two texts was last put in the field, so that it is refilled only when the choice changes.
 */
#include "KnReportOptionsDlg.h"

#include "KnParametersWinUtils.h"
#include "KnReportParameters.h"
#include "KnReportSettings.h"
#include "KnReportStrings.h"
#include "KnUtils.h"
#include "NumEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{
const QString StartPageNumberParameter = QStringLiteral("StartPageNumber");
} // namespace

TKReportOptionsDlg::TKReportOptionsDlg(QWidget* parent)
  : TKDialog(parent)
{
  setObjectName(QStringLiteral("ReportOptionsDlg"));

  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(8, 8, 8, 0);

  auto* numberRow = new QHBoxLayout;
  FStartPageNumberLabel = new QLabel(ClientArea());
  FStartPageNumberLabel->setObjectName(QStringLiteral("StartPageNumberLabel"));
  FStartPageNumEdit = new TNumEdit(ClientArea());
  FStartPageNumEdit->setObjectName(QStringLiteral("StartPageNumEdit"));
  FStartPageNumEdit->setFixedWidth(80);
  FStartPageNumberLabel->setBuddy(FStartPageNumEdit);
  numberRow->addWidget(FStartPageNumberLabel);
  numberRow->addWidget(FStartPageNumEdit);
  numberRow->addStretch(1);
  layout->addLayout(numberRow);

  FPageTextGroupBox = new QGroupBox(ClientArea());
  FPageTextGroupBox->setObjectName(QStringLiteral("PageTextGroupBox"));
  auto* pageTextLayout = new QGridLayout(FPageTextGroupBox);
  FPageTextLabel = new QLabel(FPageTextGroupBox);
  FPageTextLabel->setObjectName(QStringLiteral("PageTextLabel"));
  FPageTextEdit = new QLineEdit(FPageTextGroupBox);
  FPageTextEdit->setObjectName(QStringLiteral("PageTextEdit"));
  FPageTextLabel->setBuddy(FPageTextEdit);
  FIsPageTextUserDefinedCheckBox = new QCheckBox(FPageTextGroupBox);
  FIsPageTextUserDefinedCheckBox->setObjectName(QStringLiteral("IsPageTextUserDefinedCheckBox"));
  pageTextLayout->addWidget(FPageTextLabel, 0, 0);
  pageTextLayout->addWidget(FPageTextEdit, 0, 1);
  pageTextLayout->addWidget(FIsPageTextUserDefinedCheckBox, 1, 1);
  pageTextLayout->setColumnStretch(1, 1);
  layout->addWidget(FPageTextGroupBox);

  FIsShowDateCheckBox = new QCheckBox(ClientArea());
  FIsShowDateCheckBox->setObjectName(QStringLiteral("IsShowDateCheckBox"));
  layout->addWidget(FIsShowDateCheckBox);
  layout->addStretch(1);
  ClientArea()->setMinimumWidth(300);

  // Only user clicks arrive here; setChecked does not emit clicked, which is why FormShow calls
  // UpdatePageText itself.
  connect(FIsPageTextUserDefinedCheckBox, &QCheckBox::clicked, this, [this] { UpdatePageText(); });
  connect(FIsShowDateCheckBox, &QCheckBox::clicked, this, [this] { UpdatePageText(); });
}

TKReportOptionsDlg::~TKReportOptionsDlg() = default;

void TKReportOptionsDlg::FormCreate()
{
  TKDialog::FormCreate();
  BindNumEditToParameter(GlobalReportParameters(), *FStartPageNumEdit, StartPageNumberParameter);
  FPageTextEdit->setMaxLength(PageTextMaxLength);
}

void TKReportOptionsDlg::UpdateCaptions()
{
  TKDialog::UpdateCaptions();
  setWindowTitle(LangText(SReportOptionsCaption));
  FStartPageNumberLabel->setText(LangText(SReportStartPageNumber));
  FStartPageNumEdit->setAccessibleName(LangText(SReportStartPageNumber));
  FPageTextGroupBox->setTitle(LangText(SReportPageTextGroup));
  FPageTextLabel->setText(LangText(SReportPageTextLabel));
  // Screen readers get the title of the group as the name of this edit, not the text of its label.
  FPageTextEdit->setAccessibleName(LangText(SReportPageTextGroup));
  FIsPageTextUserDefinedCheckBox->setText(LangText(SReportUserDefined));
  FIsShowDateCheckBox->setText(LangText(SReportShowDate));
}

void TKReportOptionsDlg::FormShow()
{
  TKDialog::FormShow();
  if (FReportSettings)
  {
    FStartPageNumEdit->SetValue(FReportSettings->StartPageNumber);
    FIsPageTextUserDefinedCheckBox->setChecked(FReportSettings->IsUserDefinedPageText);
    FIsShowDateCheckBox->setChecked(FReportSettings->IsShowDate);
  }
  // Forgetting the last choice forces a refill. Otherwise a second show with the same choice would
  // return early in UpdatePageText and still show text typed before a cancel.
  FShownUserDefined.reset();
  UpdatePageText();
}

// Enabling follows the check box on every call, but the text is replaced only on the first call
// after a show or when the choice flips. Ticking the box brings back the stored text, so anything
// typed before it was unticked is gone.
void TKReportOptionsDlg::UpdatePageText()
{
  const bool userDefined = FIsPageTextUserDefinedCheckBox->isChecked();
  FPageTextLabel->setEnabled(userDefined);
  FPageTextEdit->setEnabled(userDefined);
  // A click on "Show date" must not throw away a page text being typed.
  if (FShownUserDefined && *FShownUserDefined == userDefined)
    return;
  FShownUserDefined = userDefined;
  if (userDefined && FReportSettings)
    FPageTextEdit->setText(FReportSettings->PageText);
  else
    FPageTextEdit->setText(DefaultReportPageText());
}

// The base class runs first, since its result tells whether the dialog was accepted.
void TKReportOptionsDlg::OkButtonClick()
{
  TKDialog::OkButtonClick();
  if (result() != QDialog::Accepted || !FReportSettings)
    return;
  TKReportSettings& settings = *FReportSettings;
  int startPageNumber = 0;
  // When the entered value cannot be turned into an integer, the stored start page number stays as
  // it was.
  if (TryRoundToInt(FStartPageNumEdit->Value(), startPageNumber))
    settings.StartPageNumber = startPageNumber;
  settings.IsUserDefinedPageText = FIsPageTextUserDefinedCheckBox->isChecked();
  settings.IsShowDate = FIsShowDateCheckBox->isChecked();
  // The default text shown in the disabled field is not stored, so the user's own text is still
  // there when the option is ticked again.
  if (settings.IsUserDefinedPageText)
    settings.PageText = FPageTextEdit->text();
}
