/*
 * Pure calculations behind the main window: each function works from its arguments alone, apart
 * from GetNewProjectName(), which asks the disk whether a file exists. ChooseStartupProject()
 * opens nothing itself; it fills a choice with an action, a file and folders for the caller to
 * carry out. Since no state is kept between calls, the order of calls does not matter.
 */
#include "KnMainFormHelpers.h"

#include "KnFileUtils.h"
#include "KnUtils.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

QString MakeMainFormCaption(const QString& productName, const QString& inputFileName)
{
  if (inputFileName.isEmpty())
    return productName;
  // A server name keeps its server whole; only its path is shortened.
  const QString name = TrimText(inputFileName);
  // The server part includes its colon and uses up some of the 40 characters: "srv:" takes 4 and
  // leaves 36 for the path.
  const qsizetype server = IsDatabaseServerName(name) ? name.indexOf(u':') + 1 : 0;
  return productName + QStringLiteral(" - ") + name.left(server) +
         RemoveFileExtension(ShortenPathName(name.mid(server), 40 - int(server)));
}

QString GetNewProjectName(const QString& folder, const QString& baseName, const QString& defaultExt)
{
  const QDir dir(folder);
  for (int n = 1;; ++n)
  {
    const QString name = baseName + QString::number(n) + u'.' + defaultExt;
    if (!QFileInfo::exists(dir.filePath(name)))
      return name;
  }
}

QColor DarkerLabelColor(const QColor& panelColor)
{
  const auto darker = [](int channel) { return std::max(0, channel - 10); };
  return QColor(darker(panelColor.red()), darker(panelColor.green()), darker(panelColor.blue()));
}

int BottomPanelHeight(bool statusLineVisible, int statusLineHeight, bool titlePanelVisible, int titlePanelHeight)
{
  return (statusLineVisible ? statusLineHeight : 0) + (titlePanelVisible ? titlePanelHeight : 0);
}

QString FirstDroppedFile(const QList<QUrl>& urls)
{
  if (urls.isEmpty() || !urls.first().isLocalFile())
    return QString();
  return urls.first().toLocalFile();
}

std::vector<QPoint> ArrangeIconPositions(const QSize& areaSize, const QSize& iconSize, int count)
{
  std::vector<QPoint> positions;
  const int perRow = std::max(1, iconSize.width() > 0 ? areaSize.width() / iconSize.width() : 1);
  for (int i = 0; i < count; ++i)
  {
    const int row = i / perRow;
    const int column = i % perRow;
    // In a 500 x 300 area with 200 x 30 icons two fit per row, so icon 2 gets row 1, column 0: (0,
    // 240).
    positions.emplace_back(column * iconSize.width(), areaSize.height() - (row + 1) * iconSize.height());
  }
  return positions;
}

QString NumberedMenuCaption(int number, const QString& caption)
{
  // The caption goes in last, so a "%1" inside it is not taken for a placeholder.
  return QStringLiteral("&%1 %2").arg(number).arg(DoubleAmpersands(caption));
}

TKStartupProjectChoice ChooseStartupProject(const TKStartupProjectInput& input)
{
  TKStartupProjectChoice choice;
  if (input.ProjectOpen)
    return choice;
  if (input.ProjectOnStartup == 2 || input.ProjectOnStartup == 3)
  {
    choice.Action = TKStartupAction::NewProject;
    return choice;
  }
  bool exists = false;
  // This case comes before the newest-entry setting, but after the new-project settings, which
  // have already returned.
  if (input.NewVersion && !input.NewestMruExists)
  {
    if (input.WorkingDirectory.isEmpty())
      choice.CurrentFolder = input.ExamplesFolder;
    choice.FileName = input.ExampleFileName;
    exists = input.ExampleExists;
    if (exists)
      choice.OpenDialogFolder = QFileInfo(input.ExampleFileName).absolutePath();
  }
  else if (input.ProjectOnStartup == 1)
  {
    choice.FileName = input.NewestMruEntry;
    exists = input.NewestMruExists;
  }
  // FileName may name a missing file; only an existing one turns the action into OpenFile.
  if (exists && !choice.FileName.isEmpty())
    choice.Action = TKStartupAction::OpenFile;
  return choice;
}
