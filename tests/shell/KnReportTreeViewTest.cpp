/*
 * Checks the tick states of the report tree and their conversion to and from a list of deselected
 * keys. The fixture builds a small tree with keyed nodes and one without a key; the tests set
 * states or load a list, then read the nodes back. Parents and children affect each other, so
 * changing one node can alter others.
 */
#include "KnReportTreeView.h"

#include <gtest/gtest.h>

namespace
{
// Contents (keyless, the TOC node), Soils (key S) with Clay (C) and Sand (N), Summary (M).
class ReportTree : public testing::Test
{
protected:
  // The keys are matched by index, so Clay with 1 has key C. Contents gets -1 and therefore no
  // key.
  ReportTree()
  {
    FTree.Keys() = QStringList{QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("N"), QStringLiteral("M")};
    FContents = FTree.AddNode(nullptr, QStringLiteral("Contents"), -1);
    FTree.SetTOCNode(FContents);
    FSoils = FTree.AddNode(nullptr, QStringLiteral("Soils"), 0);
    FClay = FTree.AddNode(FSoils, QStringLiteral("Clay"), 1);
    FSand = FTree.AddNode(FSoils, QStringLiteral("Sand"), 2);
    FSummary = FTree.AddNode(nullptr, QStringLiteral("Summary"), 3);
  }

  TKReportTreeView FTree;
  QTreeWidgetItem* FContents;
  QTreeWidgetItem* FSoils;
  QTreeWidgetItem* FClay;
  QTreeWidgetItem* FSand;
  QTreeWidgetItem* FSummary;
};
} // namespace

// An empty list means that nothing is deselected, so even the keyless Contents node is ticked.
TEST_F(ReportTree, AnEmptyDeselectionTicksEveryNode)
{
  FTree.SetAllNodes(ReportNodeClear);
  EXPECT_FALSE(FTree.AllTicked());
  FTree.LoadDeselection({});
  EXPECT_TRUE(FTree.AllTicked());
  EXPECT_EQ(FTree.TOCNode(), FContents);
}

// With a list that is not empty, Contents is cleared because its state cannot be stored. Soils is
// not listed, but with Clay clear and Sand ticked it becomes partly ticked.
TEST_F(ReportTree, ListedAndKeylessNodesAreClearedAndAParentFollowsItsChildren)
{
  FTree.LoadDeselection({QStringLiteral("C")});
  EXPECT_EQ(TKReportTreeView::NodeState(FContents), ReportNodeClear);
  EXPECT_EQ(TKReportTreeView::NodeState(FClay), ReportNodeClear);
  EXPECT_EQ(TKReportTreeView::NodeState(FSand), ReportNodeTicked);
  EXPECT_EQ(TKReportTreeView::NodeState(FSoils), ReportNodePartlyTicked);
  EXPECT_EQ(TKReportTreeView::NodeState(FSummary), ReportNodeTicked);
  EXPECT_FALSE(FTree.AllTicked());
}

// Loading the key of a parent does not clear its children, so Clay is still ticked. Setting the
// parent's state directly does pass down.
TEST_F(ReportTree, ClearingAParentClearsItsChildren)
{
  FTree.LoadDeselection({QStringLiteral("S")});
  EXPECT_EQ(TKReportTreeView::NodeState(FClay), ReportNodeTicked);
  TKReportTreeView::SetNodeState(FSoils, ReportNodeClear);
  EXPECT_EQ(TKReportTreeView::NodeState(FClay), ReportNodeClear);
  EXPECT_EQ(TKReportTreeView::NodeState(FSand), ReportNodeClear);
}

// The old entry is replaced, and the keys come in tree order, N before M, although a keyless node
// was cleared as well. Soils is only partly ticked, so S is not stored.
TEST_F(ReportTree, StoredDeselectionHoldsTheClearKeyedNodesAndLoadsBackTheSame)
{
  TKReportTreeView::SetNodeState(FSand, ReportNodeClear);
  TKReportTreeView::SetNodeState(FSummary, ReportNodeClear);
  TKReportTreeView::SetNodeState(FContents, ReportNodeClear);
  QStringList stored{QStringLiteral("old")};
  FTree.StoreDeselection(stored);
  EXPECT_EQ(stored, (QStringList{QStringLiteral("N"), QStringLiteral("M")}));

  FTree.SetAllNodes(ReportNodeTicked);
  FTree.LoadDeselection(stored);
  QStringList again;
  FTree.StoreDeselection(again);
  EXPECT_EQ(again, stored);
  EXPECT_EQ(TKReportTreeView::NodeState(FSoils), ReportNodePartlyTicked);
}

// Asks only for at least one signal, as the number sent per change is not fixed here.
TEST_F(ReportTree, EveryStateChangeIsAnnounced)
{
  int changes = 0;
  QObject::connect(&FTree, &TKReportTreeView::NodeStateChanged, [&] { ++changes; });
  TKReportTreeView::SetNodeState(FSummary, ReportNodeClear);
  EXPECT_GT(changes, 0);
}
