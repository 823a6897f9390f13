#pragma once
// The small decisions of the main window that need no window: its caption, the name of a
// new project, the colour of the release label, the height of the bottom panel, which
// dropped file counts, and where Arrange All puts minimised sub-windows.

#include <QColor>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

// ProductName, and with an input file " - " and its name shortened to 40 characters without
// its extension: "Lithova - /data/Site A".
QString MakeMainFormCaption(const QString& productName, const QString& inputFileName);

// The first BaseName + n + "." + DefaultExt (n = 1, 2, ...) that does not exist in Folder;
// the name has no folder part.
QString GetNewProjectName(const QString& folder, const QString& baseName, const QString& defaultExt);

// Each channel 10 darker, never below 0 (a dark panel colour stays a colour).
QColor DarkerLabelColor(const QColor& panelColor);

// The bottom panel holds the visible ones of the status line and the title panel.
int BottomPanelHeight(bool statusLineVisible, int statusLineHeight, bool titlePanelVisible, int titlePanelHeight);

// The full local path of the first dropped URL when it is a local file (no length limit);
// empty when there is none or it is not local. Later URLs never count.
QString FirstDroppedFile(const QList<QUrl>& urls);

// Positions of Count minimised windows of IconSize in an area of AreaSize: a row from the
// bottom left, rightwards, starting a new row above when one is full.
std::vector<QPoint> ArrangeIconPositions(const QSize& areaSize, const QSize& iconSize, int count);

// "&n Caption" with '&' in the caption doubled (a window menu entry).
QString NumberedMenuCaption(int number, const QString& caption);
