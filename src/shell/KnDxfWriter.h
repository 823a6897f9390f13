#pragma once
// Writes a recorded drawing as an ASCII DXF file of the AutoCAD 14 generation in world
// coordinates: lines for polylines and polygon outlines, polylines of short segments for
// ellipses, and texts in the Windows-1252 code page the header declares. Images have no place in the format and are left out. The file is
// written to a temporary file in the same folder and then renamed.

#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>

class TKRecordingPaintDevice;

using TKPixelToWorld = std::function<QPointF(const QPointF& pixel)>;

// The lines of the DXF file.
QStringList DxfLines(const TKRecordingPaintDevice& drawing, const TKPixelToWorld& toWorld);
// False when the file could not be written (nothing is left behind then).
bool WriteDxf(const TKRecordingPaintDevice& drawing, const TKPixelToWorld& toWorld, const QString& fileName);
