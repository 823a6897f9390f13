/*
 * Lets the user pick stress tables by name from a list the caller has already read. FormCreate
 * clears the inputs, so the caller sets them after creation and before showing. FormShow fills the
 * list box from them, and SelectedNames gives the choice back once the dialog has closed.
 */
#include "KnStressCurveImportDlg.h"

#include "KnStrings.h"

#include <QFileInfo>
#include <QListWidget>
#include <QVBoxLayout>

namespace
{

const TSL SImportStressTable = {{"Spanningstabel importeren", "Import Stress Table", "Spannungstabelle importieren",
                                 "Importer une table de contraintes", "Import Stress Table"}};

} // namespace

TKStressCurveImportDlg::TKStressCurveImportDlg(QWidget* parent) : TKDialog(parent)
{
  setObjectName(QStringLiteral("StressCurveImportDlg"));
  SetHelpContext(218);
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(8, 8, 8, 0);
  FListBox = new QListWidget(ClientArea());
  FListBox->setObjectName(QStringLiteral("ListBox"));
  FListBox->setAccessibleName(QStringLiteral("Stress tables in the file"));
  FListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(FListBox);
  // A double click takes the same path as the OK button.
  connect(FListBox, &QListWidget::itemDoubleClicked, this, [this] { OkButtonClick(); });
  resize(265, 300);
}

TKStressCurveImportDlg::~TKStressCurveImportDlg() = default;

void TKStressCurveImportDlg::FormCreate()
{
  TKDialog::FormCreate();
  FileName.clear();
  SelectName.clear();
  Names.clear();
}

void TKStressCurveImportDlg::UpdateCaptions()
{
  TKDialog::UpdateCaptions();
  setWindowTitle(LangText(SImportStressTable));
}

void TKStressCurveImportDlg::FormShow()
{
  TKDialog::FormShow();
  FListBox->clear();
  // Without an existing file the list stays empty, even when Names has entries.
  if (FileName.isEmpty() || !QFileInfo::exists(FileName))
    return;
  FListBox->addItems(Names);
  if (FListBox->count() == 0)
    return;
  // Row 0 stands when no name equals SelectName; the comparison is case-sensitive.
  int row = 0;
  for (int i = 0; i < FListBox->count(); ++i)
    if (FListBox->item(i)->text() == SelectName)
    {
      row = i;
      break;
    }
  FListBox->setCurrentRow(row);
}

QStringList TKStressCurveImportDlg::SelectedNames() const
{
  QStringList names;
  for (int i = 0; i < FListBox->count(); ++i)
    if (FListBox->item(i)->isSelected())
      names.append(FListBox->item(i)->text());
  return names;
}
