#pragma once
// The program's PDF verification report: value "<product> Verification-Report" below the
// machine's "Software\Varnholt\Path", files "<product>-Verification-Report*.pdf"; found and
// opened as the manual is.

#include "KnManual.h"

class TKVerificationReport : public TKProductDocument
{
public:
  explicit TKVerificationReport(const QString& programFolder = QString());
};

TKVerificationReport& GlobalVerificationReport();
bool HasGlobalVerificationReport();
void CreateGlobalVerificationReport(const QString& programFolder = QString());
void FreeGlobalVerificationReport();
