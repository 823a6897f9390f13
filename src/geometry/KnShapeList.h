#pragma once
// The symbol shapes of a program, looked up by their shape ID. One global list holds the
// thirteen built-in shapes from start-up to shut-down.

#include "KnErrors.h"
#include "KnShape.h"

#include <QString>

#include <memory>
#include <vector>

// Adding a shape whose ID is already in the list.
LITHOVA_DECLARE_ERROR(EShapeListError, EKError);

class TKShapeList
{
public:
  // With the built-in shapes.
  TKShapeList();
  // Frees the shapes still held.
  virtual ~TKShapeList();

  TKShapeList(const TKShapeList&) = delete;
  TKShapeList& operator=(const TKShapeList&) = delete;

  // Appends Shape and returns its index; the list then owns it (Shape is left null). An ID
  // already present raises EShapeListError "Shape ID already defined": the list is
  // unchanged and Shape stays with the caller.
  virtual int AddShape(std::unique_ptr<TKShape>& Shape);
  // Index of the first shape named exactly Name (case-sensitive); -1 when none.
  int IndexOfName(const QString& Name) const;
  int Count() const { return int(FShapes.size()); }
  // Index 0..Count-1, else EGeometryRangeError.
  TKShape* Items(int Index) const;
  // The thirteen built-in shapes, added in their fixed order.
  void CreateDefaultShapes();
  // Frees every shape held.
  void FreeShapes();

private:
  std::vector<std::unique_ptr<TKShape>> FShapes;
};

// The one shape list. Raises EKError when used outside start-up/shut-down.
TKShapeList& GlobalShapeList();
bool HasGlobalShapeList();
void CreateGlobalShapeList();
// Frees the shapes, then the list.
void FreeGlobalShapeList();
