#pragma once
// The catalogue of geometry parameters: names, ranges, formats and captions of the values
// that geometry editors show, and the layer defaults a new boundary takes. One global
// instance is filled at start-up and only read afterwards.

#include "KnParameters.h"

class TKGeometryParameters : public TKParameters
{
public:
  TKGeometryParameters();
  ~TKGeometryParameters() override;
};

// The one geometry catalogue. Raises EKError when used outside start-up/shut-down.
TKGeometryParameters& GlobalGeometryParameters();
bool HasGlobalGeometryParameters();
// Creates and fills the catalogue and the layer distribution's choice list.
void CreateGlobalGeometryParameters();
// Frees the catalogue, then the choice list it points at.
void FreeGlobalGeometryParameters();
