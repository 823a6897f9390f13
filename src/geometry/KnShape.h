#pragma once
// A symbol shape: a small named vector drawing (a marker for a point, a sounding, a boring,
// a support) as a list of drawing commands in a square box of its own units, with a display
// scale and five colours. Drawing it is the business of the views that use it.

#include "KnUtils.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// One drawing command; operands in shape units around the shape's reference point.
struct TShapeCommand
{
  uint8_t Kind = 0;
  int X1 = 0;
  int Y1 = 0;
  int X2 = 0;
  int Y2 = 0;

  bool operator==(const TShapeCommand&) const = default;
};

inline constexpr int ShapeColourCount = 5;

class TKShape
{
public:
  // Cleared.
  TKShape();

  // No ID, no commands, black colours, options off, scales 5.0, further values 0.0 and 1.0.
  void Clear();

  QString Name() const { return FName; }
  void SetName(const QString& Value) { FName = Value; }

  int GetCommandCount() const { return int(FCommands.size()); }
  // Resizes the commands (new ones zero); a negative count raises EGeometryRangeError.
  void SetCommandCount(int Count);
  const std::vector<TShapeCommand>& Commands() const { return FCommands; }
  // Index 0..Count-1, else EGeometryRangeError.
  const TShapeCommand& Command(int Index) const;
  void SetCommand(int Index, const TShapeCommand& Command);
  void AddCommand(const TShapeCommand& Command);

  // Colours 0..4 (0x00BBGGRR); another index raises EGeometryRangeError.
  TColor Colour(int Index) const;
  void SetColour(int Index, TColor Value);

  double ScaleX() const { return FScaleX; }
  void SetScaleX(double Value) { FScaleX = Value; }
  double ScaleY() const { return FScaleY; }
  void SetScaleY(double Value) { FScaleY = Value; }
  // Two options and two values carried for the views; reset by Clear only.
  bool Option1() const { return FOption1; }
  bool Option2() const { return FOption2; }
  double Value1() const { return FValue1; }
  double Value2() const { return FValue2; }

private:
  void CheckCommandIndex(int Index) const;

  QString FName;
  std::vector<TShapeCommand> FCommands;
  std::array<TColor, ShapeColourCount> FColours{};
  bool FOption1 = false;
  bool FOption2 = false;
  double FScaleX = 5.0;
  double FScaleY = 5.0;
  double FValue1 = 0.0;
  double FValue2 = 1.0;
};
