#pragma once
// What the framework needs of the system around it: the installation check of the two
// drawing controls, version comparison, file-version texts, the operating system, network
// adapter addresses and component names. The message dialog (KnMessageDlg), the command
// line (KnCommandLine) and the printers (KnWinPrinter) have units of their own and are
// included here for the callers that expect them with these helpers.

#include "KnCommandLine.h"
#include "KnErrors.h"
#include "KnMessageDlg.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QObject;

// A drawing control is missing or older than the program needs.
LITHOVA_DECLARE_ERROR(EOCXError, EKError);
// A number is too large for the place it has to fit (a file-version part above 65535).
LITHOVA_DECLARE_ERROR(EIntOverflow, EKError);

// The class identifiers the two drawing controls register in the component-version table,
// and the lowest versions the program works with.
inline constexpr const char* FrameControlClassId = "{1AF898E3-ACD5-11D0-A05F-0020AFD66701}";
inline constexpr const char* GraphControlClassId = "{CBEA2D63-9392-11CF-9D30-0020AFD21704}";
inline constexpr const char* FrameControlMinVersion = "1,3,6,2";
inline constexpr const char* GraphControlMinVersion = "1,3,4,1";

// -1, 0 or 1; 0 when either text is empty; a missing part is lower than a present one.
// Without withReleaseBuild only major and minor count.
int CompareVersions(const QString& a, const QString& b, bool withReleaseBuild);

// --- File-version texts ("1,3,6,2" or "1.3.6.2") ----------------------------------------------
// The four numbers of the text, separated by ',' or '.'; other characters are ignored.
// MS := first * 65536 + second, LS := third * 65536 + fourth. Raises EConvertError for an
// empty or missing part and for more than four parts, EIntOverflow for a part above 65535.
void ParseFileVersionText(const QString& text, uint32_t& ms, uint32_t& ls);
// 0 when Installed is empty; else 1 when Installed is older than Required, 2 when equal,
// 3 when newer.
int CompareFileVersionTexts(const QString& installed, const QString& required);

// --- The two drawing controls ---------------------------------------------------------------
// The installed (registered) version, "major.minor.release.build"; empty when the control
// is not registered.
QString GetFrameControlVersion();
QString GetGraphControlVersion();
// CompareFileVersionTexts of the installed version against Required.
int CompareFrameControlVersion(const QString& required);
int CompareGraphControlVersion(const QString& required);
// Raises EOCXError when a control is missing or too old; else 1 when the graph-canvas
// control has exactly its minimum version, 2 when it is newer.
int CheckActiveXControls();

// --- Files ------------------------------------------------------------------------------------
// CanWriteFile; when it fails with a message, shows the message as an error with OK.
bool CheckFileWritableOrShowError(const QString& fileName);

// --- Operating system ----------------------------------------------------------------------------
struct TKOSVersionInfo
{
  QString Name;          // "Debian GNU/Linux 12 (bookworm)"
  QString ProductType;   // "debian"
  QString ProductVersion; // "12"
  QString KernelType;    // "linux"
  QString KernelVersion;
  QString CpuArchitecture; // of the system: "x86_64", "arm64", ...
  QString BuildCpuArchitecture; // of this program
};
bool GetWindowsVersionInfo(TKOSVersionInfo& info);
// True when the system is 64-bit; a native 64-bit build is on a 64-bit system.
bool IsOperatingSystem64Bit();
// True when this program is a 32-bit build running on a 64-bit system.
bool IsRunningOnWow64();

// --- Components -------------------------------------------------------------------------------------
// The component's name up to where its class name without the leading 'T' (or Qt's 'Q')
// begins inside it: a "QComboBox" named "SoilTypeComboBox" gives "SoilType". The whole
// name when the class name has no such letter or does not occur in the name.
QString GetComponentBaseName(const QString& componentName, const QString& className);
QString GetComponentBaseName(const QObject* component);

// --- Network adapter addresses ---------------------------------------------------------------------
struct TKNetworkAdapter
{
  QString HardwareAddress; // as the platform gives it, "00:1A:2B:3C:4D:5E"
  bool IsLoopback = false;
};
// The physical addresses "00-1A-2B-3C-4D-5E" of the adapters: loopback, empty, all-zero and
// non-48-bit addresses are left out.
QStringList SelectMacAddresses(const std::vector<TKNetworkAdapter>& adapters);
// The physical addresses of this machine's network adapters.
void GetMacAddresses(QStringList& addresses);
// For each line that, trimmed, begins with "Physical Address": the trimmed text after its
// first ':' when it is exactly 17 characters long.
void ParsePhysicalAddresses(const QStringList& lines, QStringList& addresses);
