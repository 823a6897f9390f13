#include "KnDatabaseStartup.h"

#include "KnDllUtils.h"
#include "KnSoilDataModule.h"
#include "KnStartup.h"

#include <ibase.h>
#include <sqlite3.h>

namespace
{
const QString SqliteLibrary = QStringLiteral("libsqlite3.so.0");
const QString FirebirdClientLibrary = QStringLiteral("libfbclient.so.2");

// The run-time versions of the two engines' client libraries, for the support report.
void RegisterEngineLibraries()
{
  RegisterSystemLibrary(SqliteLibrary, QString::fromLatin1(sqlite3_libversion()));
  RegisterSystemLibrary(FirebirdClientLibrary, QStringLiteral("%1.%2")
                                                 .arg(isc_get_client_major_version())
                                                 .arg(isc_get_client_minor_version()));
}

void UnregisterEngineLibraries()
{
  if (!HasGlobalComponentVersions())
    return;
  GlobalComponentVersions().UnregisterComponent(SqliteLibrary);
  GlobalComponentVersions().UnregisterComponent(FirebirdClientLibrary);
}
} // namespace

void AddDatabaseStartup(TKStartupSequence& sequence)
{
  // Each unit of the soil database adds its step here, in dependency order.
  (void)sequence;
  sequence.Add(QStringLiteral("KnDatabaseLibraries"), &RegisterEngineLibraries, &UnregisterEngineLibraries);
  // --- soil data module (KnSoilDataModule) ---
  // The product main window creates the module when it starts; at the end of the program
  // the module is freed here at the latest.
  sequence.Add(QStringLiteral("GlobalSoilDataModule"), [] {}, [] { FreeGlobalSoilDataModule(); });
}
