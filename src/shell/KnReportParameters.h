#pragma once
// The catalogue of the report options: the range and format of the page start number.

#include "KnParameters.h"

class TKReportParameters : public TKParameters
{
public:
  TKReportParameters();
  ~TKReportParameters() override;
};

// The one report catalogue. Raises EKError when used outside start-up/shut-down.
TKReportParameters& GlobalReportParameters();
bool HasGlobalReportParameters();
void CreateGlobalReportParameters();
void FreeGlobalReportParameters();
