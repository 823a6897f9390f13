#pragma once
// The dialog in which the user chooses the soil models a project database serves: a tree of
// check boxes, one per model (the geometry model is never offered), sub-modules under their
// model. The opener sets Selection, runs ShowModal and reads Selection after OK.

#include "KnDialog.h"
#include "KnSoilDefinition.h"

#include <Qt>
#include <vector>

class QTreeWidget;

// One node of the model tree: the model and the index of its parent node (-1 at the top).
struct TKSoilModelNode
{
  TSoilModule Model = 0;
  int Parent = -1;
};

// The nodes in table order: every model but the geometry model, a sub-module under the
// latest top-level node before it.
std::vector<TKSoilModelNode> SoilModelTreeNodes();

// One node's model and check state, as the tree shows it.
struct TKSoilModelCheck
{
  TSoilModule Model = 0;
  Qt::CheckState State = Qt::Unchecked;
};

// The set of the models whose nodes are fully checked; a partly checked node does not count.
TSoilModuleSet SelectionOfChecks(const std::vector<TKSoilModelCheck>& checks);

class TKSoilModelSelectionDlg : public TKDialog
{
  Q_OBJECT

public:
  explicit TKSoilModelSelectionDlg(QWidget* parent = nullptr);

  TSoilModuleSet Selection() const { return FSelection; }
  void SetSelection(TSoilModuleSet value) { FSelection = value; }

  QTreeWidget* SoilModelsCheckTree() const { return FSoilModelsCheckTree; }

  void BuildModelTree();
  // Checks the nodes of the models in Selection; the others keep their state.
  void ShowSelection();
  // The models of the fully checked nodes.
  TSoilModuleSet ReadSelection() const;

protected:
  void FormCreate() override;
  void FormShow() override;
  void UpdateCaptions() override;
  // An empty choice is refused with a message and the dialog stays open; Selection changes
  // only when the dialog closes with OK.
  void OkButtonClick() override;

private:
  QTreeWidget* FSoilModelsCheckTree;
  TSoilModuleSet FSelection = 0;
};
