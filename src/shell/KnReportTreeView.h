#pragma once
// The check tree of report sections. The report fills it: the key list, one node per section
// with the index of its key in that list (-1 for a node without key) and the
// table-of-contents node. Parents follow their children (ticked, clear or partly ticked).

#include <QStringList>
#include <QTreeWidget>

// Node check states as the selection is stored.
inline constexpr int ReportNodeClear = 1;
inline constexpr int ReportNodeTicked = 2;
inline constexpr int ReportNodePartlyTicked = 3;

class TKReportTreeView : public QTreeWidget
{
  Q_OBJECT

public:
  explicit TKReportTreeView(QWidget* parent = nullptr);
  ~TKReportTreeView() override;

  QStringList& Keys() { return FKeys; }
  const QStringList& Keys() const { return FKeys; }

  // A new ticked node under parent (top level without one); keyIndex -1 for no key.
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text, int keyIndex);
  static int KeyIndex(const QTreeWidgetItem* node);
  // The node's key, empty when it has none.
  QString Key(const QTreeWidgetItem* node) const;
  static int NodeState(const QTreeWidgetItem* node);
  static void SetNodeState(QTreeWidgetItem* node, int state);

  QTreeWidgetItem* TOCNode() const { return FTOCNode; }
  void SetTOCNode(QTreeWidgetItem* node) { FTOCNode = node; }

  // Every node, parents before their children.
  QList<QTreeWidgetItem*> Nodes() const;
  void SetAllNodes(int state);

  bool AllTicked() const;
  // The keys of the nodes that are neither ticked nor partly ticked.
  void StoreDeselection(QStringList& list) const;
  // An empty list ticks every node; otherwise listed and keyless nodes are cleared and the
  // other leaves ticked.
  void LoadDeselection(const QStringList& list);

signals:
  void NodeStateChanged();

private:
  QStringList FKeys;
  QTreeWidgetItem* FTOCNode = nullptr;
};
