/*
 * Keeps one verification report for the whole program in a file-local pointer; create it before
 * asking for the reference, or test for it first.
 */
#include "KnVerificationReport.h"

#include "KnErrors.h"
#include "KnShellStrings.h"

#include <memory>

namespace
{
std::unique_ptr<TKVerificationReport> GVerificationReport;
}

TKVerificationReport::TKVerificationReport(const QString& programFolder)
  : TKProductDocument(QStringLiteral("Verification-Report"), QStringLiteral("-Verification-Report"),
                      SFailedToOpenVerificationReport, programFolder)
{
}

TKVerificationReport& GlobalVerificationReport()
{
  return RequireGlobal(GVerificationReport, "GlobalVerificationReport");
}

bool HasGlobalVerificationReport()
{
  return GVerificationReport != nullptr;
}

void CreateGlobalVerificationReport(const QString& programFolder)
{
  // A second call builds the new report, then destroys the old one, so references taken earlier
  // dangle.
  GVerificationReport = std::make_unique<TKVerificationReport>(programFolder);
}

void FreeGlobalVerificationReport()
{
  GVerificationReport.reset();
}
