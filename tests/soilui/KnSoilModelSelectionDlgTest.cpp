/*
 * Checks how a set of soil models, one bit each, becomes checks in a tree and comes back as a set.
 * The first tests look at the plain functions beneath the dialog: the node list and the reading of
 * check states. The others open the dialog with scripted steps in place of a user, so that
 * ShowModal returns when a step clicks OK or Cancel.
 */
#include "KnSoilModelSelectionDlg.h"

#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnWidgetTestUtils.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using TDlgPtr = std::unique_ptr<TKSoilModelSelectionDlg>;

constexpr TSoilModuleSet Bits(std::initializer_list<TSoilModule> models)
{
  TSoilModuleSet set = 0;
  for (TSoilModule model : models)
    set |= SoilModuleBit(model);
  return set;
}

QTreeWidgetItem* ItemOf(QTreeWidget* tree, TSoilModule model)
{
  // The iterator also visits children, so sub-modules are found. An item without this data would
  // read as 0 and pass for model 0.
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toInt() == model)
      return *it;
  return nullptr;
}
} // namespace

TEST(KnSoilModelSelection, TheTreeLeavesOutGeometryAndHangsSubModulesUnderTheirModel)
{
  const std::vector<TKSoilModelNode> nodes = SoilModelTreeNodes();
  ASSERT_EQ(nodes.size(), size_t(SoilModuleCount - 1));
  for (size_t i = 0; i < nodes.size(); ++i)
  {
    const TKSoilModelNode& node = nodes[i];
    SCOPED_TRACE(node.Model);
    EXPECT_NE(node.Model, SoilModuleGeometry);
    EXPECT_EQ(node.Parent >= 0, SoilModuleTable[size_t(node.Model)].IsSubModule);
    if (node.Parent >= 0)
    {
      // A parent stands before its children, so items can be created in one pass. Asserted,
      // because the next line indexes with it.
      ASSERT_LT(size_t(node.Parent), i);
      EXPECT_EQ(nodes[size_t(node.Parent)].Model, SoilModuleOwner(node.Model));
    }
  }
}

TEST(KnSoilModelSelection, OnlyFullyCheckedNodesCount)
{
  // Of the four states only the two full checks count: 7 is partial and 8 unchecked, which leaves
  // 0 and 18.
  EXPECT_EQ(SelectionOfChecks({{0, Qt::Checked}, {7, Qt::PartiallyChecked}, {8, Qt::Unchecked}, {18, Qt::Checked}}),
    Bits({0, 18}));
  EXPECT_EQ(SelectionOfChecks({}), 0u);
}

TEST(KnSoilModelSelectionDlg, MasksGoThroughTheTreeAndBack)
{
  struct TCase
  {
    TSoilModuleSet Given;
    TSoilModuleSet Read;
  };
  // Geometry has no node, so the first case loses its bit; in the second only 0 comes back.
  const TCase cases[] = {
    {AllSoilModules, AllSoilModules & ~Bits({SoilModuleGeometry})},
    {Bits({0, 1}), Bits({0})},
    {Bits({7}), Bits({7})},            // a checked model leaves its sub-modules unchecked
    {Bits({8, 11, 18}), Bits({8, 11, 18})},
  };
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Given);
    TDlgPtr dlg(TKForm::CreateForm<TKSoilModelSelectionDlg>());
    dlg->SetSelection(c.Given);
    runner.AddStep([&](QDialog&) {
      EXPECT_EQ(dlg->windowTitle(), "Select Soil Models");
      EXPECT_EQ(dlg->HelpContext(), 214);
      EXPECT_EQ(dlg->ReadSelection(), c.Read);
      dlg->OkButton()->click();
    });
    ASSERT_EQ(dlg->ShowModal(), QDialog::Accepted);
    EXPECT_EQ(dlg->Selection(), c.Read);
  }
}

TEST(KnSoilModelSelectionDlg, CheckingAModelChangesNeitherItsSubModulesNorItsParent)
{
  TDlgPtr dlg(TKForm::CreateForm<TKSoilModelSelectionDlg>());
  QTreeWidget* tree = dlg->SoilModelsCheckTree();
  EXPECT_EQ(tree->indentation(), 19);
  EXPECT_EQ(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
  QTreeWidgetItem* parent = ItemOf(tree, 7);
  ASSERT_NE(parent, nullptr);
  ASSERT_EQ(parent->childCount(), 4);
  EXPECT_TRUE(parent->isExpanded());
  parent->setCheckState(0, Qt::Checked);
  // With Qt's automatic tristate this would leave the parent partially checked, and 7 would be
  // missing from the selection read below.
  parent->child(1)->setCheckState(0, Qt::Unchecked);
  ItemOf(tree, 17)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(ItemOf(tree, 16)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(dlg->ReadSelection(), Bits({7, 17}));
}

TEST(KnSoilModelSelectionDlg, AnEmptyChoiceIsRefusedAndCancelChangesNothing)
{
  TKScriptedResponder responder({TKMsgButton::OK});
  TKMessageResponderGuard answers(&responder);
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  TDlgPtr dlg(TKForm::CreateForm<TKSoilModelSelectionDlg>());
  // Only the geometry model, which the tree does not offer: nothing is checked.
  dlg->SetSelection(Bits({SoilModuleGeometry}));
  bool stayedOpen = false;
  // The click is refused, so the same ShowModal goes on to the second step.
  runner.AddStep([&](QDialog&) { dlg->OkButton()->click(); });
  runner.AddStep([&](QDialog&) {
    stayedOpen = dlg->isVisible();
    ItemOf(dlg->SoilModelsCheckTree(), 3)->setCheckState(0, Qt::Checked);
    dlg->CancelButton()->click();
  });
  EXPECT_EQ(dlg->ShowModal(), QDialog::Rejected);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(responder.Requests().size(), 1u);
  EXPECT_EQ(responder.Requests()[0].Msg, "You must select at least one soil module");
  EXPECT_EQ(responder.Requests()[0].DlgType, TKMsgDlgType::Information);
  // The check set on 3 is dropped, and the geometry bit stays although no node could show it.
  EXPECT_EQ(dlg->Selection(), Bits({SoilModuleGeometry}));
}
