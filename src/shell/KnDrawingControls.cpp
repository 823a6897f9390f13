/*
 * Enters the two drawing controls in the component table under fixed names and gives them their
 * fonts and colours. Registering and unregistering share the same names, so each entry is found
 * again. The style functions work on the control they are given and keep no state.
 */
#include "KnDrawingControls.h"

#include "KnDllUtils.h"
#include "KnDrawColors.h"
#include "KnUIFrameCtrl.h"
#include "KnUIGraphCtrl.h"
#include "KnWinUtils.h"

#include <QFont>
#include <QPalette>

namespace
{
const QString FrameControlName = QStringLiteral("UIFrame");
const QString GraphControlName = QStringLiteral("UIGraph");
} // namespace

void RegisterDrawingControls()
{
  GlobalComponentVersions().RegisterComponentVersion(FrameControlName, QLatin1String(FrameControlVersion),
                                                     QLatin1String(FrameControlClassId));
  GlobalComponentVersions().RegisterComponentVersion(GraphControlName, QLatin1String(GraphControlVersion),
                                                     QLatin1String(GraphControlClassId));
}

void UnregisterDrawingControls()
{
  // Without a component table there is nothing to take out.
  if (!HasGlobalComponentVersions())
    return;
  GlobalComponentVersions().UnregisterComponent(FrameControlName);
  GlobalComponentVersions().UnregisterComponent(GraphControlName);
}

void ApplyFrameControlStyle(TUIFrameCtrl& frame)
{
  frame.SetStyleFlag(true);
  QFont font(QStringLiteral("Arial"), 10);
  font.setBold(false);
  font.setItalic(false);
  frame.SetTextFont(font);
  frame.SetTextFontObject(font);
}

void ApplyGraphControlSystemColors(TUIGraphCtrl& graph)
{
  // The colours are copied from the palette at this moment, so a later palette change needs
  // another call.
  const QPalette palette = graph.palette();
  graph.SetColorCanvasBackground(ToTColor(palette.color(QPalette::Active, QPalette::Base)));
  graph.SetColorCanvasForeground(ToTColor(palette.color(QPalette::Active, QPalette::Text)));
  graph.SetColorCanvasBorder(ToTColor(palette.color(QPalette::Active, QPalette::Text)));
  graph.SetColorGrid(ToTColor(palette.color(QPalette::Disabled, QPalette::Text)));
  graph.SetColorRulerBackground(ToTColor(palette.color(QPalette::Active, QPalette::Button)));
  graph.SetColorRulerForeground(ToTColor(palette.color(QPalette::Active, QPalette::ButtonText)));
}

void ApplyDrawingAreaColors(TUIGraphCtrl& graph)
{
  // Read as 0x00BBGGRR: the grid is red 128, green 128, blue 255, the background red 250, green
  // 255, blue 230. The other canvas colours keep their values.
  graph.SetColorGrid(0xFF8080);
  graph.SetColorCanvasBackground(0xE6FFFA);
}
