#pragma once
// The house style of the program's charts: colours from the desktop palette and Arial
// fonts, applied through the chart's property setters.

class TUIChart;

void ApplyChartStyle(TUIChart& chart);
