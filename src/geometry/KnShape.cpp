/*
 * Holds the data of one shape and guards its indexed access: a count or index out of range raises
 * EGeometryRangeError before anything is changed. The constructor takes its values from Clear, so
 * a new shape and a cleared one are alike.
 */
#include "KnShape.h"

#include "KnGeometryConstants.h"

TKShape::TKShape()
{
  Clear();
}

void TKShape::Clear()
{
  FName.clear();
  FCommands.clear();
  FColours.fill(0);
  FOption1 = false;
  FOption2 = false;
  FScaleX = 5.0;
  FScaleY = 5.0;
  FValue1 = 0.0;
  FValue2 = 1.0;
}

void TKShape::SetCommandCount(int Count)
{
  if (Count < 0)
    throw EGeometryRangeError(QStringLiteral("Shape command count %1 is negative").arg(Count));
  FCommands.resize(size_t(Count));
}

void TKShape::CheckCommandIndex(int Index) const
{
  // Without commands no index passes, and the message then gives the range as 0..-1.
  if (Index < 0 || Index >= GetCommandCount())
    throw EGeometryRangeError(
      QStringLiteral("Shape command index %1 out of range 0..%2").arg(Index).arg(GetCommandCount() - 1));
}

const TShapeCommand& TKShape::Command(int Index) const
{
  CheckCommandIndex(Index);
  return FCommands[size_t(Index)];
}

void TKShape::SetCommand(int Index, const TShapeCommand& Command)
{
  CheckCommandIndex(Index);
  FCommands[size_t(Index)] = Command;
}

void TKShape::AddCommand(const TShapeCommand& Command)
{
  // The list grows first, so that SetCommand finds the new last index in range: 2 commands become
  // 3, then index 2 is set.
  SetCommandCount(GetCommandCount() + 1);
  SetCommand(GetCommandCount() - 1, Command);
}

TColor TKShape::Colour(int Index) const
{
  if (Index < 0 || Index >= ShapeColourCount)
    throw EGeometryRangeError(QStringLiteral("Shape colour index %1 out of range 0..4").arg(Index));
  return FColours[size_t(Index)];
}

void TKShape::SetColour(int Index, TColor Value)
{
  Colour(Index); // range check
  FColours[size_t(Index)] = Value;
}
