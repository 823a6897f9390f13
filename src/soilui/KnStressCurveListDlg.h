#pragma once
// The stress table list: the project's stress tables in the list-editing dialog, the
// selected table's points in a docked stress table editor, and the import of tables from a
// stress-table import file. It edits its own copy of the tables; the owner takes the copy
// back on OK, with the names each table had when the dialog opened.
#include "KnErrors.h"
#include "KnListDialog.h"
#include "KnStressCurveList.h"

#include <QHash>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QGroupBox;
class QPushButton;
class TKSoilList;
class TKStressCurveTableDlg;

LITHOVA_DECLARE_ERROR(EStressCurveListDlg, EKError);

// An entry name and the name the same table bears at the end.
using TKStressTableRename = std::pair<QString, QString>;

// Points the soils' stress-table references (ASCII case ignored) from entry names to final
// names in one pass, so swaps and chains land right; True when a reference changed.
bool RenameStressTableReferences(TKSoilList& soils, const std::vector<TKStressTableRename>& renames);

class TKStressCurveListDlg : public TKListDialog
{
  Q_OBJECT

public:
  explicit TKStressCurveListDlg(QWidget* parent = nullptr);
  ~TKStressCurveListDlg() override;

  virtual TKStressCurveList& GetStressCurveList() const { return *FStressCurves; }
  // Copies Source into the own list and remembers each table's entry name.
  void LoadStressCurves(const TKStressCurveList& source);
  // (entry name, final name) of every table that came in and is still there.
  std::vector<TKStressTableRename> Renames() const;

  TKStressCurveTableDlg* TableDlg() const { return FTableDlg; }
  QPushButton* ImportButton() const { return FImportButton; }
  QCheckBox* PseudoValuesCheckBox() const { return FPseudoValuesCheckBox; }
  QGroupBox* CurveDataGroupBox() const { return FCurveDataGroupBox; }

  // The table's change handler: the editor's points into the curve it was loaded from.
  virtual void StoreCurrentCurve();
  virtual void SetPseudoValuesAvailable(bool value);
  virtual void SetPseudoValues(bool value);
  virtual void SetUseNumberOfTests(bool value);
  virtual void SetShowNumberOfTests(bool value);
  bool PseudoValues() const { return FPseudoValues; }

  void UpdateCaptions() override;
  void ShowCurrentItem() override;
  void EnableControls() override;
  bool CanDeleteItem(int index) override;
  bool ValidateItem() override;
  void ArrangePanels() override;
  void AddItem() override;
  void InsertItem() override;
  void DeleteItemAt(int& index) override;
  void DeleteActionExecute() override;
  void ImportButtonClick();

protected:
  void FormCreate() override;
  void FormShow() override;
  // The shown table is stored before the dialog closes, wherever the focus is.
  void OkButtonClick() override;

private:
  void ImportCurves();
  void ShowError(const QString& message);

  TKStressCurveTableDlg* FTableDlg = nullptr;
  std::unique_ptr<TKStressCurveList> FStressCurves;
  // The name each table bore when it came in, by the table.
  QHash<const TKObject*, QString> FEntryNames;
  // The table the editor shows, null when none.
  TKStressCurve* FLoadedCurve = nullptr;
  bool FPseudoValuesAvailable = true;
  bool FPseudoValues = true;
  bool FUseNumberOfTests = false;
  bool FShowNumberOfTests = false;
  QPushButton* FImportButton;
  QCheckBox* FPseudoValuesCheckBox;
  QGroupBox* FCurveDataGroupBox;
};
