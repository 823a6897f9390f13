/*
 * Edits a private copy of the stress tables: the list picks a table, its points are copied into
 * the docked editor, and changes there are copied back into the table they came from. FLoadedCurve
 * ties the two together and must be cleared before its table is deleted. LoadStressCurves has to
 * run before the dialog is shown, as it fills the copy and notes the names from which Renames
 * later builds its pairs; RenameStressTableReferences applies such pairs to the soils. An import
 * reads the chosen tables apart from the list and appends them once all are read.
 */
#include "KnStressCurveListDlg.h"

#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnSoil.h"
#include "KnSoilList.h"
#include "KnStressCurveImportDlg.h"
#include "KnStressCurveTableDlg.h"
#include "KnStrings.h"
#include "KnUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

const TSL SStressTables = {{"Spanningstabellen", "Stress Tables", "Spannungstabellen", "Tables de contraintes",
                            "Stress Tables"}};
const TSL SStressCurve = {{"Spanningskromme", "Stress Curve", "Spannungskurve", "Courbe de contraintes",
                           "Stress Curve"}};
const TSL SPseudoValues = {{"Pseudo waarden", "Pseudo values", "Pseudowerte", "Pseudo-valeurs", "Pseudo values"}};
const TSL SStressCurves = {{"Spanningskrommen", "Stress curves", "Spannungskurven", "Courbes de contraintes",
                            "Stress curves"}};
const TSL SImport = {{"Importeren...", "Import...", "Importieren...", "Importer...", "Import..."}};
const TSL SFileNotFound = {{"Bestand \"%s\" niet gevonden", "File \"%s\" not found", "Datei \"%s\" nicht gefunden",
                            "Fichier \"%s\" introuvable", "File \"%s\" not found"}};
const TSL SCurveInUse = {{"Spanningskromme \"%s\" is in gebruik en kan niet worden verwijderd",
                          "Stress curve \"%s\" is in use and cannot be deleted",
                          "Spannungskurve \"%s\" wird verwendet und kann nicht gelöscht werden",
                          "La courbe de contraintes \"%s\" est utilisée et ne peut pas être supprimée",
                          "Stress curve \"%s\" is in use and cannot be deleted"}};

QString WithName(const TSL& row, const QString& name)
{
  return LangText(row).replace(QStringLiteral("%s"), name);
}

} // namespace

// Looks a reference up once by its old name and never looks up the result again. With the renames
// A to B and B to A, a soil on A ends on B and a soil on B ends on A; applying the renames one
// after another would leave both on A.
bool RenameStressTableReferences(TKSoilList& soils, const std::vector<TKStressTableRename>& renames)
{
  QHash<QString, QString> finalByEntry;
  // Entry names that differ only in ASCII case share one key, and the last pair wins.
  for (const auto& [entry, final] : renames)
    finalByEntry.insert(LowerCaseAscii(entry), final);
  bool changed = false;
  auto map = [&finalByEntry, &changed](const QString& name, auto set) {
    if (name.isEmpty())
      return;
    const auto found = finalByEntry.constFind(LowerCaseAscii(name));
    // This comparison is case-sensitive: a reference "clay" to a table "Clay" takes the table's
    // spelling and counts as a change.
    if (found != finalByEntry.cend() && *found != name)
    {
      set(*found);
      changed = true;
    }
  };
  for (int i = 0; i < soils.Count(); ++i)
  {
    TKSoil& soil = *soils.GetSoil(i);
    map(soil.StressTableName(), [&soil](const QString& name) { soil.SetStressTableName(name); });
    map(soil.BondStressTableName(), [&soil](const QString& name) { soil.SetBondStressTableName(name); });
  }
  return changed;
}

TKStressCurveListDlg::TKStressCurveListDlg(QWidget* parent)
  : TKListDialog(parent), FStressCurves(std::make_unique<TKStressCurveList>())
{
  setObjectName(QStringLiteral("StressCurveListDlg"));
  SetHelpContext(219);
  // The base dialog gets a plain pointer; the list stays owned by FStressCurves.
  SetList(FStressCurves.get());

  auto* buttons = static_cast<QHBoxLayout*>(ButtonPanel()->layout());
  FImportButton = new QPushButton(ButtonPanel());
  FImportButton->setObjectName(QStringLiteral("ImportButton"));
  FImportButton->setAutoDefault(false);
  FPseudoValuesCheckBox = new QCheckBox(ButtonPanel());
  FPseudoValuesCheckBox->setObjectName(QStringLiteral("PseudoValuesCheckBox"));
  FPseudoValuesCheckBox->setChecked(false);
  // Positions 0 to 3 put the import button and the check box ahead of whatever the layout already
  // holds.
  buttons->insertSpacing(0, 8);
  buttons->insertWidget(1, FImportButton);
  buttons->insertSpacing(2, 12);
  buttons->insertWidget(3, FPseudoValuesCheckBox);
  // Qt does not support exceptions that leave a slot, so a failed import has to end here as a
  // message.
  connect(FImportButton, &QPushButton::clicked, this, [this] {
    try
    {
      ImportButtonClick();
    }
    catch (const EKError& e)
    {
      ShowError(e.Message());
    }
    catch (const std::exception& e)
    {
      ShowError(QString::fromUtf8(e.what()));
    }
  });
  // The clicked signal comes from the user and not from setChecked, so the code can set the box
  // without coming back through here.
  connect(FPseudoValuesCheckBox, &QCheckBox::clicked, this,
          [this](bool checked) { SetPseudoValues(checked); });

  auto* dataLayout = new QVBoxLayout(DataPanel());
  dataLayout->setContentsMargins(4, 4, 8, 4);
  FCurveDataGroupBox = new QGroupBox(DataPanel());
  FCurveDataGroupBox->setObjectName(QStringLiteral("CurveDataGroupBox"));
  dataLayout->addWidget(FCurveDataGroupBox);
}

TKStressCurveListDlg::~TKStressCurveListDlg()
{
  // The editor reports to this dialog; it goes first.
  delete FTableDlg;
  FTableDlg = nullptr;
  FStressCurves->FreeItems();
}

void TKStressCurveListDlg::FormCreate()
{
  // Until this line FTableDlg is null, which is why the setters and several overrides test it
  // before they use the editor.
  FTableDlg = TKForm::CreateForm<TKStressCurveTableDlg>(this);
  FTableDlg->hide();
  FTableDlg->ChartTitle = FTableDlg->CurveChart()->OutputText(SStressCurves);
  // The list's copy follows the edits as the editor reports them and does not wait for OK.
  FTableDlg->OnChange = [this] { StoreCurrentCurve(); };
  TKListDialog::FormCreate();
  SetPseudoValues(true);
  FPseudoValuesCheckBox->setChecked(FPseudoValues);
  FShowNumberOfTests = false;
}

void TKStressCurveListDlg::FormShow()
{
  TKStressCurveList& list = GetStressCurveList();
  TKStressCurveTableController& table = FTableDlg->CurveTable();
  // Availability goes first because it can force the pseudo values off. The number of tests is
  // shown only when the list uses it as well.
  SetPseudoValuesAvailable(list.PseudoValuesAvailable());
  SetUseNumberOfTests(list.UseNumberOfTests());
  SetShowNumberOfTests(FShowNumberOfTests && list.UseNumberOfTests());
  table.Parameters = list.Parameters();
  table.FirstKey = list.SigmaKey();
  // The order matters: the controller takes index 0 for tau, 1 for the characteristic value and 2
  // for the mean.
  table.ValueKeys = {list.TauKey(), list.TauCharacteristicKey(), list.TauMeanKey()};
  table.FirstMonotonicKind = list.SigmaMonotonicKind();
  table.ValueMonotonicKinds = list.TauMonotonicKind();
  table.NumberOfTestsKey = list.NumberOfTestsKey();
  // The list and the current table are shown once the editor knows its columns.
  TKListDialog::FormShow();
  // Docking comes before ArrangePanels, which sizes the data panel only when the group box is the
  // editor's parent.
  EmbedTableDlgInPanel(FTableDlg, FCurveDataGroupBox);
  ShowCurrentItem();
  ArrangePanels();
}

void TKStressCurveListDlg::OkButtonClick()
{
  // An invalid table never reaches the base handler, and the result is put back to 0, which is
  // QDialog::Rejected.
  if (!ValidateItem())
  {
    setResult(0);
    return;
  }
  StoreCurrentCurve();
  TKListDialog::OkButtonClick();
}

void TKStressCurveListDlg::UpdateCaptions()
{
  TKListDialog::UpdateCaptions();
  setWindowTitle(LangText(SStressTables));
  ItemNameLabel()->setText(LangText(SStressCurve));
  FPseudoValuesCheckBox->setText(LangText(SPseudoValues));
  FImportButton->setText(LangText(SImport));
}

void TKStressCurveListDlg::LoadStressCurves(const TKStressCurveList& source)
{
  GetStressCurveList().AssignList(&source);
  // Addresses noted before the assignment may no longer belong to a table in the list, so the name
  // map and the loaded table are both reset.
  FEntryNames.clear();
  FLoadedCurve = nullptr;
  for (int i = 0; i < GetStressCurveList().Count(); ++i)
  {
    const TKStressCurve* curve = GetStressCurveList().GetCurve(i);
    // The key is the table's address and not its name, so the entry survives a rename.
    FEntryNames.insert(curve, curve->Name());
  }
}

// Tables added or imported in the dialog have no entry name and are left out, and deleted ones are
// no longer in the list. A table that kept its name still gives a pair, such as (A, A).
std::vector<TKStressTableRename> TKStressCurveListDlg::Renames() const
{
  std::vector<TKStressTableRename> renames;
  const TKStressCurveList& list = GetStressCurveList();
  for (int i = 0; i < list.Count(); ++i)
  {
    const TKStressCurve* curve = list.GetCurve(i);
    const auto entry = FEntryNames.constFind(curve);
    if (entry != FEntryNames.cend())
      renames.emplace_back(*entry, curve->Name());
  }
  return renames;
}

void TKStressCurveListDlg::ShowCurrentItem()
{
  TKListDialog::ShowCurrentItem();
  if (!FTableDlg)
    return;
  const int row = GetValidIndex();
  TKStressCurve& edited = FTableDlg->Curve();
  if (row < 0)
  {
    // With no current table the editor is emptied, and the null FLoadedCurve makes
    // StoreCurrentCurve return at once.
    edited.SetPointCount(0);
    FTableDlg->CurveName.clear();
    FLoadedCurve = nullptr;
  }
  else
  {
    FLoadedCurve = GetStressCurveList().GetCurve(row);
    // The editor gets its own copy of the points, so the list's table changes only through
    // StoreCurrentCurve.
    edited.Assign(*FLoadedCurve);
    FTableDlg->CurveName = FLoadedCurve->Name();
  }
  FTableDlg->CurveTable().FillGrid();
  FTableDlg->CurveTable().NumberRows();
  FTableDlg->RedrawChart();
}

void TKStressCurveListDlg::StoreCurrentCurve()
{
  // With the focus on the cancel or delete button nothing is committed or stored, so a half-typed
  // cell raises no message there.
  const QWidget* focus = QApplication::focusWidget();
  if (focus == CancelButton() || focus == TabDeleteButton() || !FLoadedCurve)
    return;
  try
  {
    // Text in an open cell editor is not in the grid yet, so it is committed before the grid is
    // read.
    FTableDlg->TableTopGrid()->CommitOpenEditor();
    FTableDlg->CurveTable().StoreGrid();
  }
  catch (const EKError& e)
  {
    ShowError(e.Message());
    // Leaving here skips the copy below, so values that were refused do not replace the points of
    // the loaded table.
    return;
  }
  FTableDlg->RedrawChart();
  // The points and the number of tests; the name and the in-use mark stay the list's.
  const TKStressCurve& edited = FTableDlg->Curve();
  // The count is set first, so the indexes passed to SetPoint are within the table.
  FLoadedCurve->SetPointCount(edited.PointCount());
  for (int i = 0; i < edited.PointCount(); ++i)
    FLoadedCurve->SetPoint(i, edited.GetPoint(i));
  FLoadedCurve->SetNumberOfTests(edited.NumberOfTests());
}

// Without pseudo values the choice is forced off and its check box hidden. Making them available
// again does not switch the choice back on.
void TKStressCurveListDlg::SetPseudoValuesAvailable(bool value)
{
  FPseudoValuesAvailable = value;
  if (FTableDlg)
    FTableDlg->SetPseudoValuesAvailable(value);
  if (!value)
    FPseudoValues = false;
  FPseudoValuesCheckBox->setVisible(value);
  FPseudoValuesCheckBox->setChecked(FPseudoValues);
}

void TKStressCurveListDlg::SetPseudoValues(bool value)
{
  FPseudoValues = value;
  if (FTableDlg)
    FTableDlg->SetPseudoValues(value);
}

void TKStressCurveListDlg::SetUseNumberOfTests(bool value)
{
  FUseNumberOfTests = value;
  if (FTableDlg)
    FTableDlg->CurveTable().UseNumberOfTests = value;
}

void TKStressCurveListDlg::SetShowNumberOfTests(bool value)
{
  FShowNumberOfTests = value;
  if (FTableDlg)
    FTableDlg->SetShowNumberOfTests(value);
}

void TKStressCurveListDlg::EnableControls()
{
  TKListDialog::EnableControls();
  // Without a current table there is nothing to store edits into, so the editor is locked.
  if (FTableDlg)
    FTableDlg->SetEditEnabled(GetValidIndex() >= 0);
}

bool TKStressCurveListDlg::CanDeleteItem(int index)
{
  // The text is cleared first, so a refusal without a reason, such as index -1, does not show the
  // one from an earlier table.
  SetCannotDeleteText(QString());
  if (index < 0)
    return false;
  const TKStressCurve* curve = GetStressCurveList().GetCurve(index);
  if (curve->Used())
  {
    SetCannotDeleteText(WithName(SCurveInUse, curve->Name()));
    return false;
  }
  return true;
}

// Checks the shown table after committing the open cell, so text still being typed is checked too.
// On False the user has already seen the message, and callers only have to stop.
bool TKStressCurveListDlg::ValidateItem()
{
  if (!FTableDlg)
    return true;
  try
  {
    FTableDlg->TableTopGrid()->CommitOpenEditor();
    FTableDlg->Table().ValidateTable();
  }
  catch (const EKError& e)
  {
    ShowError(e.Message());
    return false;
  }
  return true;
}

void TKStressCurveListDlg::ArrangePanels()
{
  // The panel is at least 720 by 420 and grows with the editor in either direction: a size hint of
  // 800 by 300 gives 800 by 420.
  if (FTableDlg && FTableDlg->parentWidget() == FCurveDataGroupBox)
    DataPanel()->setMinimumSize(FTableDlg->sizeHint().expandedTo(QSize(720, 420)));
  TKListDialog::ArrangePanels();
}

void TKStressCurveListDlg::AddItem()
{
  TKListDialog::AddItem();
  // A copy of a table in use is not in use itself.
  if (const int row = GetValidIndex(); row >= 0)
    GetStressCurveList().GetCurve(row)->SetUsed(false);
}

// The same rule as in AddItem: the new table starts as not in use, so CanDeleteItem does not
// refuse it.
void TKStressCurveListDlg::InsertItem()
{
  TKListDialog::InsertItem();
  if (const int row = GetValidIndex(); row >= 0)
    GetStressCurveList().GetCurve(row)->SetUsed(false);
}

void TKStressCurveListDlg::DeleteItemAt(int& index)
{
  if (index >= 0)
  {
    // Both uses of the address must end before the base class deletes the table. A later table
    // could be allocated at the same address and inherit the old entry name, and StoreCurrentCurve
    // would write to freed memory.
    const TKObject* curve = GetStressCurveList().GetItem(index);
    FEntryNames.remove(curve);
    if (curve == FLoadedCurve)
      FLoadedCurve = nullptr;
  }
  TKListDialog::DeleteItemAt(index);
}

void TKStressCurveListDlg::DeleteActionExecute()
{
  TKListDialog::DeleteActionExecute();
  if (FTableDlg)
    FTableDlg->Table().UpdateButtons();
}

void TKStressCurveListDlg::ShowError(const QString& message)
{
  ShowCenteredMessageDlg(message, TKMsgDlgType::Error, TKMsgButton::OK, 0);
}

void TKStressCurveListDlg::ImportButtonClick()
{
  // The shown table must be valid first, because the import moves the selection away from it.
  if (!ValidateItem())
    return;
  TKFilePrompt prompt;
  prompt.Kind = TKFilePromptKind::Open;
  prompt.Parent = this;
  prompt.Caption = QStringLiteral("Import Stress Tables");
  prompt.Directory = QStringLiteral("TauSigma.dat");
  prompt.Filter = QStringLiteral("dat (*.dat)");
  prompt.DefaultSuffix = QStringLiteral("dat");
  const TKFilePromptResult answer = ModalRunner().PromptForFiles(prompt);
  if (!answer.Accepted)
    return;
  const QString fileName = answer.File();
  // A folder fails this test too. After a click on the button, the error ends as a message in the
  // click handler.
  if (!QFileInfo(fileName).isFile())
    throw EStressCurveListDlg(WithName(SFileNotFound, fileName));
  const QStringList names = ListStressCurveImportNames(fileName);

  std::unique_ptr<TKStressCurveImportDlg> importDlg(TKForm::CreateForm<TKStressCurveImportDlg>(this));
  importDlg->FileName = fileName;
  importDlg->SelectName = GetCurrentName();
  importDlg->Names = names;
  if (importDlg->ShowModal() != QDialog::Accepted)
    return;
  // The choice is copied out before the reset destroys the list box that holds it.
  const QStringList selected = importDlg->SelectedNames();
  importDlg.reset();

  // All tables or none: they are read aside and join the list only when all were read; the
  // list box is refreshed whatever happens.
  TKStressCurveList& list = GetStressCurveList();
  const int countBefore = list.Count();
  std::vector<std::unique_ptr<TKStressCurve>> curves;
  try
  {
    curves = list.ReadImportCurves(fileName, selected);
  }
  catch (...)
  {
    RefreshList();
    throw;
  }
  // Ownership of the tables passes to the list here.
  list.AppendWithUniqueNames(std::move(curves));
  RefreshList();
  // With nothing chosen the count has not grown and the current row stays. With 3 tables and 2
  // imported, index 4, the last one, becomes current.
  if (list.Count() > countBefore)
    SetItemIndex(list.Count() - 1);
  ShowCurrentItem();
  EnableControls();
  FTableDlg->RedrawChart();
}
