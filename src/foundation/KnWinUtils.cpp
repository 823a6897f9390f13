/*
 * Compares version texts, checks the two registered drawing controls and answers questions about
 * files, the system, component names and network adapters. File versions are packed into two
 * 32-bit numbers before they are compared, and CheckActiveXControls turns the codes for a missing
 * or old control into EOCXError. GetMacAddresses only collects adapter data and leaves the
 * filtering to SelectMacAddresses, which works on a plain list.
 */
#include "KnWinUtils.h"

#include "KnDllUtils.h"
#include "KnFileUtils.h"
#include "KnStrings.h"
#include "KnUtils.h"

#include <QNetworkInterface>
#include <QObject>
#include <QSysInfo>

// An empty text on either side counts as equal. Parts compare as numbers, so "3.10" is above
// "3.9". A missing part is -1 and sorts below 0, so "3.2" comes before "3.2.0" when
// withReleaseBuild is set.
int CompareVersions(const QString& a, const QString& b, bool withReleaseBuild)
{
  if (a.isEmpty() || b.isEmpty())
    return 0;
  TKVersionParts va = ParseVersionText(a);
  TKVersionParts vb = ParseVersionText(b);
  if (!withReleaseBuild)
  {
    va.Release = vb.Release = -1;
    va.Build = vb.Build = -1;
  }
  const int pa[4] = {va.Major, va.Minor, va.Release, va.Build};
  const int pb[4] = {vb.Major, vb.Minor, vb.Release, vb.Build};
  for (int i = 0; i < 4; ++i)
    if (pa[i] != pb[i])
      return pa[i] < pb[i] ? -1 : 1;
  return 0;
}

// --- File-version texts -----------------------------------------------------------------------

void ParseFileVersionText(const QString& text, uint32_t& ms, uint32_t& ls)
{
  // Each part must fit 16 bits: a larger second or third part would spill into the part
  // before it and make an old version compare as new.
  constexpr uint32_t PartLimit = 65535;
  uint32_t parts[4] = {0, 0, 0, 0};
  // Tells a part written as 0 from one left empty, which the value alone cannot show.
  bool hasDigit[4] = {false, false, false, false};
  int index = 0;
  for (const QChar ch : text)
  {
    if (ch == u',' || ch == u'.')
    {
      if (++index > 3)
        throw EConvertError(QStringLiteral("'%1' is not a valid file version: more than four parts").arg(text));
      continue;
    }
    if (ch < u'0' || ch > u'9')
      continue;
    hasDigit[index] = true;
    // The limit is tested after each digit, so this stays at or below 65535 * 10 + 9 = 655359 and
    // cannot wrap.
    parts[index] = parts[index] * 10 + uint32_t(ch.unicode() - u'0');
    if (parts[index] > PartLimit)
      throw EIntOverflow(QStringLiteral("'%1' is not a valid file version: part %2 is above %3")
                           .arg(text)
                           .arg(index + 1)
                           .arg(PartLimit));
  }
  for (int i = 0; i < 4; ++i)
    if (!hasDigit[i])
      throw EConvertError(QStringLiteral("'%1' is not a valid file version: part %2 is empty").arg(text).arg(i + 1));
  ms = parts[0] * 65536u + parts[1];
  ls = parts[2] * 65536u + parts[3];
}

int CompareFileVersionTexts(const QString& installed, const QString& required)
{
  if (installed.isEmpty())
    return 0;
  uint32_t installedMs, installedLs, requiredMs, requiredLs;
  ParseFileVersionText(installed, installedMs, installedLs);
  ParseFileVersionText(required, requiredMs, requiredLs);
  if (installedMs != requiredMs)
    return installedMs < requiredMs ? 1 : 3;
  if (installedLs != requiredLs)
    return installedLs < requiredLs ? 1 : 3;
  return 2;
}

// --- The two drawing controls ---------------------------------------------------------------

namespace
{
// The file version of the component registered for the class identifier.
QString RegisteredControlVersion(const char* classId)
{
  const QString serverPath = GetComServerPath(QLatin1String(classId));
  // The empty text becomes code 0 in CompareFileVersionTexts, which is how an unregistered control
  // is recognised.
  return serverPath.isEmpty() ? QString() : GetFileVersion(serverPath);
}
} // namespace

QString GetFrameControlVersion()
{
  return RegisteredControlVersion(FrameControlClassId);
}

QString GetGraphControlVersion()
{
  return RegisteredControlVersion(GraphControlClassId);
}

int CompareFrameControlVersion(const QString& required)
{
  return CompareFileVersionTexts(GetFrameControlVersion(), required);
}

int CompareGraphControlVersion(const QString& required)
{
  return CompareFileVersionTexts(GetGraphControlVersion(), required);
}

int CheckActiveXControls()
{
  // The frame control is checked first, so its error is the one raised when both are missing.
  const int frame = CompareFrameControlVersion(QLatin1String(FrameControlMinVersion));
  if (frame == 0)
    throw EOCXError(LangText(SFrameControlNotInstalled));
  if (frame == 1)
    throw EOCXError(LangText(SFrameControlTooOld));
  const int graph = CompareGraphControlVersion(QLatin1String(GraphControlMinVersion));
  if (graph == 0)
    throw EOCXError(LangText(SGraphControlNotInstalled));
  if (graph == 1)
    throw EOCXError(LangText(SGraphControlTooOld));
  // graph is 2 or 3 here, so the result is 1 when the graph control equals the minimum and 2 when
  // it is newer.
  return graph - 1;
}

// --- Files ------------------------------------------------------------------------------------

bool CheckFileWritableOrShowError(const QString& fileName)
{
  QString message;
  const bool writable = CanWriteFile(fileName, message);
  // A refusal that comes without a message is returned without a dialog.
  if (!writable && !message.isEmpty())
    ShowCenteredMessageDlg(message, TKMsgDlgType::Error, TKMsgButton::OK, 0);
  return writable;
}

// --- Operating system ----------------------------------------------------------------------------

bool GetWindowsVersionInfo(TKOSVersionInfo& info)
{
  info.Name = QSysInfo::prettyProductName();
  info.ProductType = QSysInfo::productType();
  info.ProductVersion = QSysInfo::productVersion();
  info.KernelType = QSysInfo::kernelType();
  info.KernelVersion = QSysInfo::kernelVersion();
  info.CpuArchitecture = QSysInfo::currentCpuArchitecture();
  info.BuildCpuArchitecture = QSysInfo::buildCpuArchitecture();
  return !info.Name.isEmpty();
}

bool IsOperatingSystem64Bit()
{
  // A 64-bit build cannot run on a 32-bit system, so only other builds look at the processor name;
  // s390x and sparcv9 are 64-bit names without the digits 64.
  if (QSysInfo::WordSize == 64)
    return true;
  const QString arch = QSysInfo::currentCpuArchitecture();
  return arch.contains(QLatin1String("64")) || arch == QLatin1String("s390x") || arch == QLatin1String("sparcv9");
}

bool IsRunningOnWow64()
{
  return QSysInfo::WordSize == 32 && IsOperatingSystem64Bit();
}

// --- Components ----------------------------------------------------------------------------------

QString GetComponentBaseName(const QString& componentName, const QString& className)
{
  if (!className.startsWith(u'T') && !className.startsWith(u'Q'))
    return componentName;
  const QString classPart = className.mid(1);
  // indexOf finds an empty text at 0, which would cut away the whole name for a class called just
  // "T". "OkButton1" of class "TButton" gives "Ok".
  const qsizetype pos = classPart.isEmpty() ? -1 : componentName.indexOf(classPart);
  return pos < 0 ? componentName : componentName.left(pos);
}

QString GetComponentBaseName(const QObject* component)
{
  if (!component)
    return QString();
  return GetComponentBaseName(component->objectName(), QLatin1String(component->metaObject()->className()));
}

// --- Network adapter addresses ---------------------------------------------------------------------

QStringList SelectMacAddresses(const std::vector<TKNetworkAdapter>& adapters)
{
  static const QString NoAddress = QStringLiteral("00-00-00-00-00-00");
  QStringList addresses;
  for (const TKNetworkAdapter& adapter : adapters)
  {
    if (adapter.IsLoopback)
      continue;
    QString address = UpperCaseAscii(TrimText(adapter.HardwareAddress));
    ReplaceChar(address, u':', u'-');
    // Six pairs and five separators make 17 characters, so adapters without an address or with a
    // longer one drop out. "00:1a:2b:3c:4d:5e" is kept as "00-1A-2B-3C-4D-5E".
    if (address.size() != 17 || address == NoAddress)
      continue;
    addresses.append(address);
  }
  return addresses;
}

void GetMacAddresses(QStringList& addresses)
{
  std::vector<TKNetworkAdapter> adapters;
  for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces())
  {
    TKNetworkAdapter adapter;
    adapter.HardwareAddress = networkInterface.hardwareAddress();
    adapter.IsLoopback = networkInterface.flags().testFlag(QNetworkInterface::IsLoopBack) ||
                         networkInterface.type() == QNetworkInterface::Loopback;
    adapters.push_back(adapter);
  }
  addresses = SelectMacAddresses(adapters);
}

void ParsePhysicalAddresses(const QStringList& lines, QStringList& addresses)
{
  addresses.clear();
  for (const QString& line : lines)
  {
    const QString trimmed = TrimText(line);
    if (!trimmed.startsWith(QLatin1String("Physical Address")))
      continue;
    // The first colon ends the label, as in "Physical Address. . . : 00-1A-2B-3C-4D-5E". Unlike
    // SelectMacAddresses, this keeps the case and separators of the address and does not drop one
    // that is all zeros.
    const qsizetype colon = trimmed.indexOf(u':');
    if (colon < 0)
      continue;
    const QString address = TrimText(trimmed.mid(colon + 1));
    if (address.size() == 17)
      addresses.append(address);
  }
}
