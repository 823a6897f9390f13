/*
 * Supplies constant text rows, each with five language places, that FillGeometryParameters
 * attaches to catalogue entries and MakeDistributionChoices puts in its choice list. Being inline
 * constexpr, each row is one object shared by the sources that include it.
 */
#pragma once
// The caption rows of the geometry parameter catalogue (KnGeometryParameters): caption, unit
// and description of the co-ordinate and level parameters, the captions of the point and layer
// parameters, and the two filled choices of the layer distribution.

#include "KnStrings.h"

// The co-ordinate rows come in threes of caption, unit and description, handed together to
// SetTexts. The description repeats the caption but is a row of its own, so changing one leaves
// the other as it is.
inline constexpr TSL SXRDCoordinateCaption = {
  {"X Co-ordinate", "X Co-ordinate", "X Co-ordinate", "X Co-ordinate", "X Co-ordinate"}};
inline constexpr TSL SXRDCoordinateUnit = {{"m", "m", "m", "m", "m"}};
inline constexpr TSL SXRDCoordinateDescription = {
  {"X Co-ordinate", "X Co-ordinate", "X Co-ordinate", "X Co-ordinate", "X Co-ordinate"}};
inline constexpr TSL SYRDCoordinateCaption = {
  {"Y Co-ordinate", "Y Co-ordinate", "Y Co-ordinate", "Y Co-ordinate", "Y Co-ordinate"}};
inline constexpr TSL SYRDCoordinateUnit = {{"m", "m", "m", "m", "m"}};
inline constexpr TSL SYRDCoordinateDescription = {
  {"Y Co-ordinate", "Y Co-ordinate", "Y Co-ordinate", "Y Co-ordinate", "Y Co-ordinate"}};
inline constexpr TSL SZCoordinateCaption = {
  {"Z Co-ordinate", "Z Co-ordinate", "Z Co-ordinate", "Z Co-ordinate", "Z Co-ordinate"}};
inline constexpr TSL SZCoordinateUnit = {{"m", "m", "m", "m", "m"}};
inline constexpr TSL SZCoordinateDescription = {
  {"Z Co-ordinate", "Z Co-ordinate", "Z Co-ordinate", "Z Co-ordinate", "Z Co-ordinate"}};
inline constexpr TSL SLCoordinateCaption = {
  {"L Co-ordinate", "L Co-ordinate", "L Co-ordinate", "L Co-ordinate", "L Co-ordinate"}};
inline constexpr TSL SLCoordinateUnit = {{"m", "m", "m", "m", "m"}};
inline constexpr TSL SLCoordinateDescription = {
  {"L Co-ordinate", "L Co-ordinate", "L Co-ordinate", "L Co-ordinate", "L Co-ordinate"}};
// From here to the Pl-line rows there are captions only, passed to SetCaptions without unit or
// description. The @ between the words is part of the text and is kept in each language place.
inline constexpr TSL SPointIndexCaption = {
  {"Point@Number", "Point@Number", "Point@Number", "Point@Number", "Point@Number"}};
inline constexpr TSL SLayerIndexCaption = {
  {"Layer@number", "Layer@number", "Layer@number", "Layer@number", "Layer@number"}};
// The one row whose places differ, which shows that their order matters: the first is Dutch, the
// fourth French and the others English. The accented letter makes the file's encoding matter too.
inline constexpr TSL SMaterialNameCaption = {{"Materiaal@naam", "Material@name", "Material@name", "Nom du@matériau", "Material@name"}};
inline constexpr TSL SPLAtTopCaption = {
  {"Pl-line@at top", "Pl-line@at top", "Pl-line@at top", "Pl-line@at top", "Pl-line@at top"}};
inline constexpr TSL SPLAtBottomCaption = {
  {"Pl-line@at bottom", "Pl-line@at bottom", "Pl-line@at bottom", "Pl-line@at bottom", "Pl-line@at bottom"}};
// The parameter is called 1DLayerTopLevel; the leading S also makes that a valid C++ identifier,
// which cannot start with a digit.
inline constexpr TSL S1DLayerTopLevelCaption = {
  {"1D Geometry Layer Top Level", "1D Geometry Layer Top Level", "1D Geometry Layer Top Level", "1D Geometry Layer Top Level", "1D Geometry Layer Top Level"}};
inline constexpr TSL S1DLayerTopLevelUnit = {{"m", "m", "m", "m", "m"}};
inline constexpr TSL S1DLayerTopLevelDescription = {
  {"1D Geometry Layer Top Level", "1D Geometry Layer Top Level", "1D Geometry Layer Top Level", "1D Geometry Layer Top Level", "1D Geometry Layer Top Level"}};
inline constexpr TSL S1DBottomLevelCaption = {
  {"1D Geometry Bottom Level", "1D Geometry Bottom Level", "1D Geometry Bottom Level", "1D Geometry Bottom Level", "1D Geometry Bottom Level"}};
inline constexpr TSL S1DBottomLevelUnit = {{"m", "m", "m", "m", "m"}};
inline constexpr TSL S1DBottomLevelDescription = {
  {"1D Geometry Bottom Level", "1D Geometry Bottom Level", "1D Geometry Bottom Level", "1D Geometry Bottom Level", "1D Geometry Bottom Level"}};
// These two go into the choice list rather than to a parameter's caption: None with code 1, Normal
// with code 3.
inline constexpr TSL SDistributionNone = {{"None", "None", "None", "None", "None"}};
inline constexpr TSL SDistributionNormal = {{"Normal", "Normal", "Normal", "Normal", "Normal"}};
