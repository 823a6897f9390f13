#include "KnStartup.h"

#include "KnCommandLine.h"
#include "KnCompanyData.h"
#include "KnDllUtils.h"
#include "KnFileVersion.h"
#include "KnGlobals.h"
#include "KnHelpFile.h"
#include "KnLanguageRepository.h"
#include "KnLauncher.h"
#include "KnProgramSettings.h"
#include "KnVersionInfo.h"
#include "KnWinPrinter.h"

#include <QStringList>

#include <malloc.h>

namespace
{
// Memory freed by one piece of work is kept for the next, not handed back to the system at
// once: opening or saving a project takes and frees tens of megabytes at a time, and on some
// machines each page taken afresh costs more than the work done in it. Blocks of up to 32 MB
// come from that memory too, rather than from a mapping of their own that goes back to the
// system when freed. Both limits are fixed, so that the C library does not move them as it goes.
void KeepFreedMemory()
{
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
}
} // namespace

TKStartupSequence::~TKStartupSequence()
{
  Finalize();
}

void TKStartupSequence::Add(const QString& name, TStep initialize, TStep finalize)
{
  FSteps.push_back({name, std::move(initialize), std::move(finalize)});
}

void TKStartupSequence::Initialize()
{
  while (FInitializedCount < FSteps.size())
  {
    const TStepEntry& step = FSteps[FInitializedCount];
    try
    {
      if (step.Initialize)
        step.Initialize();
    }
    catch (...)
    {
      Finalize();
      throw;
    }
    ++FInitializedCount;
  }
}

void TKStartupSequence::Finalize() noexcept
{
  while (FInitializedCount > 0)
  {
    --FInitializedCount;
    const TStepEntry& step = FSteps[FInitializedCount];
    try
    {
      if (step.Finalize)
        step.Finalize();
    }
    catch (...)
    {
      // A finaliser that fails must not keep the others from running.
    }
  }
}

QStringList TKStartupSequence::Names() const
{
  QStringList names;
  for (const TStepEntry& step : FSteps)
    names.append(step.Name);
  return names;
}

void AddFoundationStartup(TKStartupSequence& sequence)
{
  sequence.Add(QStringLiteral("KnMemory"), &KeepFreedMemory);
  sequence.Add(QStringLiteral("KnLanguageRepository"), &CreateGlobalLanguageRepository,
               &FreeGlobalLanguageRepository);
  // Components, the desktop launcher, version information, program globals and settings, help
  // and company data. The globals and settings read the registry as they are created.
  sequence.Add(QStringLiteral("KnDllUtils"), &CreateGlobalComponentVersions, &FreeGlobalComponentVersions);
  sequence.Add(QStringLiteral("KnLauncher"), &CreateGlobalLauncher, &FreeGlobalLauncher);
  sequence.Add(QStringLiteral("KnFileVersion"), [] { CreateGlobalFileVersion(); }, &FreeGlobalFileVersion);
  sequence.Add(QStringLiteral("KnVersionInfo"), [] { CreateGlobalVersionInfo(); }, &FreeGlobalVersionInfo);
  sequence.Add(QStringLiteral("KnGlobals"), &CreateAppGlobals, &FreeAppGlobals);
  sequence.Add(QStringLiteral("KnProgramSettings"), &CreateGlobalProgramSettings, &FreeGlobalProgramSettings);
  sequence.Add(QStringLiteral("KnHelpFile"), &CreateGlobalHelpFile, &FreeGlobalHelpFile);
  sequence.Add(QStringLiteral("KnCompanyData"), &CreateGlobalCompanyData, &FreeGlobalCompanyData);
  // --- Command line and printers (KnCommandLine, KnWinPrinter) ---
  sequence.Add(QStringLiteral("KnWinPrinter"), [] { CreateGlobalWinPrinter(); }, &FreeGlobalWinPrinter);
  sequence.Add(QStringLiteral("KnCommandLine"), &ApplyBatchSwitch);
}
