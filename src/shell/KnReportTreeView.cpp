/*
 * Shows report sections as a check tree and turns its ticks into a list of section keys and back.
 * A node carries an index into the key list and not the key itself, so keys and nodes must be
 * filled to match. Qt's automatic tristate passes a tick on a parent down to its children and
 * works out a parent's state from them; loading therefore relies on Nodes giving parents first.
 */
#include "KnReportTreeView.h"

namespace
{
constexpr int KeyIndexRole = Qt::UserRole;

void CollectNodes(QTreeWidgetItem* node, QList<QTreeWidgetItem*>& nodes)
{
  nodes.append(node);
  for (int i = 0; i < node->childCount(); ++i)
    CollectNodes(node->child(i), nodes);
}
} // namespace

TKReportTreeView::TKReportTreeView(QWidget* parent)
  : QTreeWidget(parent)
{
  setObjectName(QStringLiteral("ReportTreeView"));
  setHeaderHidden(true);
  // itemChanged comes for each changed node and also for text and data, so listeners may be called
  // many times, with the tree half updated, during one SetAllNodes or while nodes are added.
  connect(this, &QTreeWidget::itemChanged, this, [this] { emit NodeStateChanged(); });
}

TKReportTreeView::~TKReportTreeView() = default;

QTreeWidgetItem* TKReportTreeView::AddNode(QTreeWidgetItem* parent, const QString& text, int keyIndex)
{
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  node->setText(0, text);
  node->setData(0, KeyIndexRole, keyIndex);
  node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
  // Qt draws no check box on a checkable item until it has a check state.
  node->setCheckState(0, Qt::Checked);
  return node;
}

int TKReportTreeView::KeyIndex(const QTreeWidgetItem* node)
{
  const QVariant value = node->data(0, KeyIndexRole);
  // A node that never got an index yields an invalid QVariant, which toInt alone would turn into
  // 0, the index of the first key.
  return value.isValid() ? value.toInt() : -1;
}

QString TKReportTreeView::Key(const QTreeWidgetItem* node) const
{
  const int index = KeyIndex(node);
  return index >= 0 && index < FKeys.size() ? FKeys[index] : QString();
}

int TKReportTreeView::NodeState(const QTreeWidgetItem* node)
{
  switch (node->checkState(0))
  {
  case Qt::Checked: return ReportNodeTicked;
  case Qt::PartiallyChecked: return ReportNodePartlyTicked;
  default: return ReportNodeClear;
  }
}

void TKReportTreeView::SetNodeState(QTreeWidgetItem* node, int state)
{
  node->setCheckState(0, state == ReportNodeTicked ? Qt::Checked
                         : state == ReportNodePartlyTicked ? Qt::PartiallyChecked
                                                           : Qt::Unchecked);
}

QList<QTreeWidgetItem*> TKReportTreeView::Nodes() const
{
  QList<QTreeWidgetItem*> nodes;
  for (int i = 0; i < topLevelItemCount(); ++i)
    CollectNodes(topLevelItem(i), nodes);
  return nodes;
}

void TKReportTreeView::SetAllNodes(int state)
{
  for (QTreeWidgetItem* node : Nodes())
    SetNodeState(node, state);
}

bool TKReportTreeView::AllTicked() const
{
  // A tree without nodes gives true.
  for (const QTreeWidgetItem* node : Nodes())
    if (NodeState(node) != ReportNodeTicked)
      return false;
  return true;
}

void TKReportTreeView::StoreDeselection(QStringList& list) const
{
  list.clear();
  for (const QTreeWidgetItem* node : Nodes())
  {
    const int state = NodeState(node);
    // With one child ticked and one clear, the parent is partly ticked and only the clear child's
    // key is stored. Nodes without a key cannot be stored and are left out.
    if (state != ReportNodeTicked && state != ReportNodePartlyTicked && KeyIndex(node) >= 0)
      list.append(Key(node));
  }
}

void TKReportTreeView::LoadDeselection(const QStringList& list)
{
  if (list.isEmpty())
  {
    SetAllNodes(ReportNodeTicked);
    return;
  }
  // Parents come before their children, so a parent ends up following its children.
  for (QTreeWidgetItem* node : Nodes())
  {
    // Clearing a node clears its children too, and their own later visits tick the unlisted leaves
    // again. An unlisted parent is passed over, since its state comes from its children: with
    // children A and B and only B listed, A is ticked, B is cleared and the parent shows partly
    // ticked.
    if (KeyIndex(node) < 0 || list.contains(Key(node)))
      SetNodeState(node, ReportNodeClear);
    else if (node->childCount() == 0)
      SetNodeState(node, ReportNodeTicked);
  }
}
