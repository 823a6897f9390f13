/*
 * Fills each new list with the built-in shapes and keeps one such list for the whole program. The
 * constructor turns the rows of BuiltInShapes into TKShape objects and passes them through
 * AddShape, the same path a caller's own shape takes, so the check for duplicate IDs covers both.
 * The list owns its shapes, while Items hands out plain pointers that last until FreeShapes. The
 * global list exists between CreateGlobalShapeList and FreeGlobalShapeList.
 */
#include "KnShapeList.h"

#include "KnGeometryConstants.h"

#include <array>
#include <span>

namespace
{
// Null until CreateGlobalShapeList and again after FreeGlobalShapeList; HasGlobalShapeList tests
// just that.
std::unique_ptr<TKShapeList> GShapeList;

// The commands of the built-in shapes as stored (Kind, X1, Y1, X2, Y2).
constexpr TShapeCommand SquareCommands[] = {
  {0, 0, 0, 100, 100},
  {9, 35, 0, 100, 100},
  {3, -50, -50, 50, -50},
  {2, 50, 50, 50, -50},
  {2, -50, 50, 50, -50},
  {2, -50, -50, 50, -50},
};
constexpr TShapeCommand TriangleCommands[] = {
  {0, 0, 0, 100, 100},
  {9, 35, 0, 100, 100},
  {3, -50, -29, 50, -29},
  {2, 0, 57, 50, -29},
  {2, -50, -29, 50, -29},
};
constexpr TShapeCommand PictureTriangleCommands[] = {
  {0, 0, 0, 160, 160},
  {9, 35, 0, 160, 160},
  {3, -50, -29, 50, -29},
  {2, 0, 57, 50, -29},
  {2, -50, -29, 50, -29},
  {8, 1, -29, 50, -29},
  {9, 50, -29, 50, -29},
  {5, -80, -80, 80, 80},
  {6, -80, 80, -80, 80},
  {3, -55, 55, 55, -55},
  {8, 0, 55, 55, -55},
};
constexpr TShapeCommand BoxCommands[] = {
  {0, 0, 0, 100, 100},
  {9, 35, 0, 100, 100},
  {10, 0, 0, 100, 100},
  {4, -50, -50, 50, 50},
};
constexpr TShapeCommand PictureBoxCommands[] = {
  {0, 0, 0, 160, 160},
  {9, 35, 0, 160, 160},
  {10, 0, 0, 160, 160},
  {4, -50, -50, 50, 50},
  {8, 1, -50, 50, 50},
  {9, 50, -50, 50, 50},
  {5, -80, -80, 80, 80},
  {6, -80, 80, -80, 80},
  {3, -55, 55, 55, -55},
  {8, 0, 55, 55, -55},
};
constexpr TShapeCommand PictureOtherCommands[] = {
  {0, 0, 0, 160, 160},
  {8, 1, 0, 160, 160},
  {9, 50, 0, 160, 160},
  {5, -80, -80, 80, 80},
  {6, -80, 80, -80, 80},
  {3, -55, 55, 55, -55},
  {8, 0, 55, 55, -55},
};
constexpr TShapeCommand ZakbaakCommands[] = {
  {0, 0, 0, 100, 100},
  {9, 35, 0, 100, 100},
  {3, -50, -25, 50, -25},
  {2, 50, 25, 50, -25},
  {2, -50, 25, 50, -25},
  {2, -50, -25, 50, -25},
};
constexpr TShapeCommand PipingSlitPointCommands[] = {
  {0, 0, 0, 100, 100},
  {9, 35, 0, 100, 100},
  {4, -35, -35, 35, 35},
};
constexpr TShapeCommand PeilbuisCommands[] = {
  {0, 0, 0, 100, 100},
  {9, 35, 0, 100, 100},
  {4, -35, -35, 35, 35},
  {3, -50, 40, -30, 40},
  {2, 30, -40, -30, 40},
  {2, 50, -40, -30, 40},
};
constexpr TShapeCommand SupportHingeCommands[] = {
  {0, 0, 0, 40, 40},
  {9, 40, 0, 40, 40},
  {3, -20, 20, 20, 20},
  {9, 25, 20, 20, 20},
  {3, 0, 0, -10, 20},
  {3, 0, 0, 10, 20},
};
constexpr TShapeCommand LaneBorderCommands[] = {
  {0, 0, 0, 100, 100},
  {9, 35, 0, 100, 100},
  {3, -20, -80, 20, -80},
  {2, 20, 80, 20, -80},
  {2, -20, 80, 20, -80},
  {2, -20, -80, 20, -80},
};

// One row of the table below. Scale goes to both axes, and Commands refers to one of the static
// arrays above without copying it, so rows can share an array, as Boring and Result share
// BoxCommands.
struct TBuiltInShape
{
  const char* Id;
  double Scale;
  std::array<TColor, 2> Colours; // 0 and 1; the others stay black
  std::span<const TShapeCommand> Commands;
};

// In list order.
constexpr std::array<TBuiltInShape, 13> BuiltInShapes = {{
  {"PolylinePoint", 1.0, {0x000000, 0x000000}, SquareCommands},
  {"Geometry1D", 4.0, {0x000000, 0x000000}, SquareCommands},
  {"CPT", 4.0, {0x000000, 0x000000}, TriangleCommands},
  {"PictureCPT", 4.0, {0xFF0000, 0x000000}, PictureTriangleCommands},
  {"Boring", 4.0, {0x000000, 0x000000}, BoxCommands},
  {"PictureBoring", 4.0, {0xFF0000, 0x000000}, PictureBoxCommands},
  {"PictureOther", 4.0, {0xFF0000, 0x000000}, PictureOtherCommands},
  {"Zakbaak", 4.0, {0x000000, 0x000000}, ZakbaakCommands},
  {"PipingSlitPoint", 5.0, {0x000000, 0xFFFFFF}, PipingSlitPointCommands},
  {"Peilbuis", 4.0, {0x000000, 0xFFFFFF}, PeilbuisCommands},
  {"SupportHinge", 5.0, {0x000000, 0x000000}, SupportHingeCommands},
  {"Result", 4.0, {0x000000, 0x000000}, BoxCommands},
  {"LaneBorder", 1.0, {0x000000, 0x000000}, LaneBorderCommands},
}};
} // namespace

TKShapeList::TKShapeList()
{
  // AddShape is virtual, but during construction the version of this class runs, not an override
  // in a derived class.
  CreateDefaultShapes();
}

TKShapeList::~TKShapeList() = default;

int TKShapeList::AddShape(std::unique_ptr<TKShape>& Shape)
{
  // Both checks come before the move, so a caller whose shape is refused still owns it.
  if (!Shape)
    throw EShapeListError(QStringLiteral("No shape to add"));
  if (IndexOfName(Shape->Name()) >= 0)
    throw EShapeListError(QStringLiteral("Shape ID already defined"));
  FShapes.push_back(std::move(Shape));
  // Shapes are appended at the end, so the first one added after the thirteen built-in ones gets
  // index 13.
  return Count() - 1;
}

int TKShapeList::IndexOfName(const QString& Name) const
{
  for (int i = 0; i < Count(); ++i)
    if (FShapes[size_t(i)]->Name() == Name)
      return i;
  return -1;
}

TKShape* TKShapeList::Items(int Index) const
{
  if (Index < 0 || Index >= Count())
    throw EGeometryRangeError(QStringLiteral("Shape index %1 out of range 0..%2").arg(Index).arg(Count() - 1));
  // The list keeps ownership. Later additions move only the smart pointers, not the shapes, so the
  // returned pointer stays valid until FreeShapes or the end of the list.
  return FShapes[size_t(Index)].get();
}

void TKShapeList::CreateDefaultShapes()
{
  // Needs a list without these IDs: a second call with no FreeShapes in between raises
  // EShapeListError at the first row, PolylinePoint.
  for (const TBuiltInShape& builtIn : BuiltInShapes)
  {
    auto shape = std::make_unique<TKShape>();
    shape->SetName(QLatin1String(builtIn.Id));
    shape->SetScaleX(builtIn.Scale);
    shape->SetScaleY(builtIn.Scale);
    shape->SetColour(0, builtIn.Colours[0]);
    shape->SetColour(1, builtIn.Colours[1]);
    for (const TShapeCommand& command : builtIn.Commands)
      shape->AddCommand(command);
    AddShape(shape);
  }
}

void TKShapeList::FreeShapes()
{
  FShapes.clear();
}

TKShapeList& GlobalShapeList()
{
  return RequireGlobal(GShapeList, "GlobalShapeList");
}

bool HasGlobalShapeList()
{
  return GShapeList != nullptr;
}

void CreateGlobalShapeList()
{
  // The old list goes first, so a repeated call starts afresh with the built-in shapes; pointers
  // taken from the old list are dangling after that.
  FreeGlobalShapeList();
  GShapeList = std::make_unique<TKShapeList>();
}

void FreeGlobalShapeList()
{
  // May be called when there is no list; then nothing happens.
  if (GShapeList)
    GShapeList->FreeShapes();
  GShapeList.reset();
}
