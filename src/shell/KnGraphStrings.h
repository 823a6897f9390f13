#pragma once
// Five-language texts of the graph window (slots: Dutch, English, German, French, fifth).

#include "KnStrings.h"

#define LITHOVA_GRAPH_TEXT(Name, Text) inline constexpr TSL Name = {{Text, Text, Text, Text, Text}}
LITHOVA_GRAPH_TEXT(SGraphEdit, "Edit");
LITHOVA_GRAPH_TEXT(SGraphPan, "Pan");
LITHOVA_GRAPH_TEXT(SGraphZoomIn, "Zoom in");
LITHOVA_GRAPH_TEXT(SGraphZoomOut, "Zoom out");
LITHOVA_GRAPH_TEXT(SGraphZoomArea, "Zoom area");
LITHOVA_GRAPH_TEXT(SGraphZoomRectangle, "Zoom rectangle");
LITHOVA_GRAPH_TEXT(SGraphMeasureDistance, "Measure distance");
LITHOVA_GRAPH_TEXT(SGraphMeasureHint, "Measure the distance between two points");
LITHOVA_GRAPH_TEXT(SGraphMeasureSlopeHint, "Measure the distance and slope between two points");
LITHOVA_GRAPH_TEXT(SGraphUndoZoom, "Undo zoom");
LITHOVA_GRAPH_TEXT(SGraphZoomLimits, "Zoom limits");
LITHOVA_GRAPH_TEXT(SGraphSameScale, "Same scale for X and Y axis");
LITHOVA_GRAPH_TEXT(SGraphExportTo, "Export To");
LITHOVA_GRAPH_TEXT(SGraphViewPreferences, "&View Preferences...");
LITHOVA_GRAPH_TEXT(SGraphProperties, "&Properties...");
LITHOVA_GRAPH_TEXT(SGraphDelete, "&Delete");
LITHOVA_GRAPH_TEXT(SGraphFileWritten, "File \"%1\" has been written");
LITHOVA_GRAPH_TEXT(SGraphFileNotWritten, "Could not create \"%1\"; File not written");
// The printed-axes choices of the print and page setup dialogs.
LITHOVA_GRAPH_TEXT(SGraphNoAxes, "No axes");
LITHOVA_GRAPH_TEXT(SGraphAxesTopLeft, "Axes top-left");
LITHOVA_GRAPH_TEXT(SGraphAxesBottomLeft, "Axes bottom-left");
LITHOVA_GRAPH_TEXT(SGraphAxesLeft, "Axes left");
LITHOVA_GRAPH_TEXT(SGraphAxesTop, "Axes top");
LITHOVA_GRAPH_TEXT(SGraphAxesBottom, "Axes bottom");
#undef LITHOVA_GRAPH_TEXT

// Gives a dialog (print or page setup) the six printed-axes choices and a blank seventh
// that ends them.
template <class TDialog>
void SetPrintedAxesCaptions(TDialog& dialog)
{
  const TSL* const captions[] = {&SGraphNoAxes,   &SGraphAxesTopLeft, &SGraphAxesBottomLeft,
                                 &SGraphAxesLeft, &SGraphAxesTop,     &SGraphAxesBottom};
  int index = 1;
  for (const TSL* caption : captions)
    dialog.SetAxesCaption(index++, LangText(*caption));
  dialog.SetAxesCaption(index, QString());
}
