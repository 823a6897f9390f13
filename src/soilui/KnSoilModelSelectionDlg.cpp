/*
 * Shows the soil models as a tree of check boxes and turns the ticked ones into a bit set. Two
 * free functions that touch no widget do the reckoning: one lays out the nodes with their parents,
 * the other folds check states into the set. The dialog makes tree items from the first and feeds
 * the second from those items. Marks can only go on items that exist, so the tree is built in
 * FormCreate and marked in FormShow.
 */
#include "KnSoilModelSelectionDlg.h"

#include "KnMessageDlg.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace
{
constexpr int HelpContextSoilModelSelection = 214;
// The item data slot holding a node's model number, so that marks are read back without a lookup
// by caption or position.
constexpr int ModelRole = Qt::UserRole;
} // namespace

std::vector<TKSoilModelNode> SoilModelTreeNodes()
{
  std::vector<TKSoilModelNode> nodes;
  int latestTop = -1;
  for (TSoilModule model = 0; model < SoilModuleCount; ++model)
  {
    if (model == SoilModuleGeometry)
      continue;
    const bool sub = SoilModuleTable[size_t(model)].IsSubModule;
    // Parent counts in nodes, not in models, because the skipped geometry model makes the two
    // numberings differ. Models in the order top, sub, sub, top give the parents -1, 0, 0, -1; a
    // sub-module met before any top-level model gets -1 too and stands at the top.
    nodes.push_back({model, sub ? latestTop : -1});
    if (!sub)
      latestTop = int(nodes.size()) - 1;
  }
  return nodes;
}

TSoilModuleSet SelectionOfChecks(const std::vector<TKSoilModelCheck>& checks)
{
  TSoilModuleSet selection = 0;
  for (const TKSoilModelCheck& check : checks)
    if (check.State == Qt::Checked)
      selection |= SoilModuleBit(check.Model);
  return selection;
}

TKSoilModelSelectionDlg::TKSoilModelSelectionDlg(QWidget* parent)
  : TKDialog(parent)
{
  setObjectName(QStringLiteral("SoilModelSelectionDlg"));
  SetHelpContext(HelpContextSoilModelSelection);
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(8, 8, 8, 0);
  FSoilModelsCheckTree = new QTreeWidget(ClientArea());
  FSoilModelsCheckTree->setObjectName(QStringLiteral("SoilModelsCheckTree"));
  FSoilModelsCheckTree->setAccessibleName(QStringLiteral("Soil models"));
  FSoilModelsCheckTree->setHeaderHidden(true);
  FSoilModelsCheckTree->setColumnCount(1);
  FSoilModelsCheckTree->setIndentation(19);
  FSoilModelsCheckTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A long name gets a scroll bar rather than an ellipsis.
  FSoilModelsCheckTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  FSoilModelsCheckTree->header()->setStretchLastSection(false);
  layout->addWidget(FSoilModelsCheckTree);
  resize(400, 380);
}

void TKSoilModelSelectionDlg::FormCreate()
{
  TKDialog::FormCreate();
  BuildModelTree();
}

void TKSoilModelSelectionDlg::FormShow()
{
  TKDialog::FormShow();
  ShowSelection();
}

void TKSoilModelSelectionDlg::UpdateCaptions()
{
  TKDialog::UpdateCaptions();
  setWindowTitle(QStringLiteral("Select Soil Models"));
}

void TKSoilModelSelectionDlg::BuildModelTree()
{
  FSoilModelsCheckTree->clear();
  std::vector<QTreeWidgetItem*> items;
  for (const TKSoilModelNode& node : SoilModelTreeNodes())
  {
    // A parent precedes its sub-modules in the node list, so its item is already in items here.
    // The tree or the parent item owns the new item; items holds plain pointers for the lookup.
    auto* item = node.Parent < 0 ? new QTreeWidgetItem(FSoilModelsCheckTree)
                                 : new QTreeWidgetItem(items[size_t(node.Parent)]);
    item->setText(0, LangText(SoilModuleTable[size_t(node.Model)].Captions));
    item->setData(0, ModelRole, node.Model);
    // A check box of its own: checking a model never checks its sub-modules or its parent.
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
    item->setCheckState(0, Qt::Unchecked);
    items.push_back(item);
  }
  FSoilModelsCheckTree->expandAll();
}

void TKSoilModelSelectionDlg::ShowSelection()
{
  for (QTreeWidgetItemIterator it(FSoilModelsCheckTree); *it; ++it)
    if (SoilModuleInSet(FSelection, (*it)->data(0, ModelRole).toInt()))
      (*it)->setCheckState(0, Qt::Checked);
}

TSoilModuleSet TKSoilModelSelectionDlg::ReadSelection() const
{
  std::vector<TKSoilModelCheck> checks;
  for (QTreeWidgetItemIterator it(FSoilModelsCheckTree); *it; ++it)
    checks.push_back({(*it)->data(0, ModelRole).toInt(), (*it)->checkState(0)});
  return SelectionOfChecks(checks);
}

void TKSoilModelSelectionDlg::OkButtonClick()
{
  // Read once, before the base class can close the dialog, so that the value tested for being
  // empty is also the value kept.
  const TSoilModuleSet selection = ReadSelection();
  if (selection == 0)
  {
    ShowCenteredMessageDlg(QStringLiteral("You must select at least one soil module"), TKMsgDlgType::Information,
      TKMsgButton::OK, 0);
    return;
  }
  TKDialog::OkButtonClick();
  if (result() == QDialog::Accepted)
    FSelection = selection;
}
