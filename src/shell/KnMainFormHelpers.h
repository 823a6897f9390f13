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

// What the main window opens when it is ready and no project came from the command line.
enum class TKStartupAction
{
  Nothing,
  NewProject,
  OpenFile
};

struct TKStartupProjectInput
{
  bool ProjectOpen = false;
  int ProjectOnStartup = 1; // 0 nothing, 1 the last project, 2 and 3 a new project
  bool NewVersion = false;  // the first run of this program version
  QString NewestMruEntry;
  bool NewestMruExists = false;
  QString WorkingDirectory;
  QString ExamplesFolder;
  QString ExampleFileName;
  bool ExampleExists = false;
};

struct TKStartupProjectChoice
{
  TKStartupAction Action = TKStartupAction::Nothing;
  QString FileName;
  // Made current before opening; empty: the current folder stays.
  QString CurrentFolder;
  // The open dialog's initial folder; empty: unchanged.
  QString OpenDialogFolder;
};

// On a version's first run the example project stands in for a newest recent file that is
// gone (its folder made current unless a working folder is set); else value 1 takes the
// newest recent file. A file is opened only when it exists.
TKStartupProjectChoice ChooseStartupProject(const TKStartupProjectInput& input);
