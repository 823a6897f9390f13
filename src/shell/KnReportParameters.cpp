/*
 * Holds the program's one catalogue of report options, which has to be created before the accessor
 * is used and can be freed and created again.
 */
#include "KnReportParameters.h"

#include <limits>
#include <memory>

namespace
{
std::unique_ptr<TKReportParameters> GReportParameters;
} // namespace

TKReportParameters::TKReportParameters() = default;

TKReportParameters::~TKReportParameters() = default;

TKReportParameters& GlobalReportParameters()
{
  return RequireGlobal(GReportParameters, "GlobalReportParameters");
}

bool HasGlobalReportParameters()
{
  return GReportParameters != nullptr;
}

void CreateGlobalReportParameters()
{
  FreeGlobalReportParameters();
  // The catalogue is filled before it becomes the global one, so a failure in AddRange leaves no
  // half-filled catalogue behind.
  auto parameters = std::make_unique<TKReportParameters>();
  parameters->AddRange(QStringLiteral("StartPageNumber"), QStringLiteral("0"),
                       QString::number(std::numeric_limits<int>::max()), QStringLiteral("1"), QStringLiteral("6d"));
  GReportParameters = std::move(parameters);
}

void FreeGlobalReportParameters()
{
  GReportParameters.reset();
}
