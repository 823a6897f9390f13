#pragma once
// Writes a recorded drawing as a placeable Windows metafile (16-bit records, the placeable
// header with its key 0x9AC6CDD7, bounding box and units per inch). The file is written to a
// temporary file in the same folder and then renamed, so a failure leaves no file behind.

#include <QByteArray>
#include <QString>

class TKRecordingPaintDevice;

// The placeable metafile of the drawing; coordinates are scaled down when the surface does
// not fit the format's 16-bit range.
QByteArray MetafileBytes(const TKRecordingPaintDevice& drawing);
// False when the file could not be written (nothing is left behind then).
bool WriteMetafile(const TKRecordingPaintDevice& drawing, const QString& fileName);
