#pragma once
// The soil material table: the soil list of the project as one large table, a filter for the
// columns of one soil model above it, soils dragged out and dropped in as soil-collection
// text, a colour picked by clicking a colour cell. TKSoilTableController holds its logic.

#include "KnSoilTableController.h"
#include "KnTableDlg.h"

#include <QPersistentModelIndex>

class QComboBox;
class QLabel;

class TKSoilTableDlg : public TKTableDlg
{
  Q_OBJECT

public:
  explicit TKSoilTableDlg(QWidget* parent = nullptr);
  ~TKSoilTableDlg() override;

  TKSoilTableController& SoilTable() const { return static_cast<TKSoilTableController&>(Table()); }
  QWidget* ToolPanel() const { return FToolPanel; }
  QComboBox* SoilModuleComboBox() const { return FSoilModuleComboBox; }
  QAction* MatchMaterialToolButton() const { return FMatchMaterial; }
  QAction* StressTablesToolButton() const { return FStressTables; }

  // The owner's operations.
  void SetSoilModels(TSoilModuleSet mask);
  void ControlsToData() override;
  void DataToControls() override;
  // Matches the current row's soil against the characteristic values table.
  virtual void MatchMaterial();
  // Edits the stress tables of the stress-table list.
  virtual void EditStressTables();

  void UpdateCaptions() override;
  void InsertRowToolButtonClick() override;
  void AddRowToolButtonClick() override;
  void DeleteRowToolButtonClick() override;
  void SoilModuleComboBoxChange(int index);
  // Opens the colour dialog for a colour cell of a data row.
  void PickColor(int row);

protected:
  void FormCreate() override;
  void FormShow() override;
  void AfterShow() override;
  void ApplyButtonState(const TKTableButtonState& state) override;
  bool eventFilter(QObject* object, QEvent* event) override;

private:
  void SyncFilterCombo();
  void StartRowDrag(int row);

  QWidget* FToolPanel;
  QLabel* FFilterForLabel;
  QComboBox* FSoilModuleComboBox;
  QAction* FMatchMaterial;
  QAction* FStressTables;
  bool FSyncingCombo = false;
  QPersistentModelIndex FPressedIndex;
};
