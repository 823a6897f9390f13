/*
 * Cuts a dotted version text into parts on demand and holds the program-wide instance. The getters
 * locate dots with NthDot at each call and cache nothing, so a malformed number shows up only when
 * it is asked for. The release tests build on those numbers. GVersionInfo owns the global object:
 * creating again or freeing destroys the previous one, and references obtained from
 * GlobalVersionInfo end with it.
 */
#include "KnVersionInfo.h"

#include "KnErrors.h"
#include "KnUtils.h"
#include "LithovaVersion.h"

namespace
{
std::unique_ptr<TKVersionInfo> GVersionInfo;

// Index of the N-th '.' (1-based), -1 when there are fewer.
qsizetype NthDot(const QString& text, int n)
{
  qsizetype pos = -1;
  for (int i = 0; i < n; ++i)
  {
    pos = text.indexOf(u'.', pos + 1);
    if (pos < 0)
      return -1;
  }
  return pos;
}
} // namespace

TKVersionInfo::TKVersionInfo()
  : TKVersionInfo(QStringLiteral(LITHOVA_PRODUCT_NAME), QStringLiteral(LITHOVA_FILE_VERSION),
                  QStringLiteral(LITHOVA_COPYRIGHT))
{
}

TKVersionInfo::TKVersionInfo(const QString& productName, const QString& fileVersion, const QString& legalCopyright)
  : FProductName(productName), FFileVersion(fileVersion), FLegalCopyright(legalCopyright)
{
}

TKVersionInfo::~TKVersionInfo() = default;

QString TKVersionInfo::GetMajorMinorText() const
{
  const qsizetype second = NthDot(FFileVersion, 2);
  return second < 0 ? QString() : FFileVersion.left(second);
}

QString TKVersionInfo::GetReleaseBuildText() const
{
  const qsizetype second = NthDot(FFileVersion, 2);
  return second < 0 ? QString() : FFileVersion.mid(second + 1);
}

QString TKVersionInfo::GetMajorText() const
{
  const qsizetype first = NthDot(FFileVersion, 1);
  return first < 0 ? QString() : FFileVersion.left(first);
}

int TKVersionInfo::GetMajor() const
{
  const qsizetype first = NthDot(FFileVersion, 1);
  return StrToIntStrict(first < 0 ? FFileVersion : FFileVersion.left(first));
}

int TKVersionInfo::GetMinor() const
{
  const qsizetype first = NthDot(FFileVersion, 1);
  const qsizetype second = NthDot(FFileVersion, 2);
  // Without a dot there is no minor part, and converting an empty text raises the same
  // EConvertError as a bad number.
  if (first < 0)
    return StrToIntStrict(QString());
  return StrToIntStrict(second < 0 ? FFileVersion.mid(first + 1) : FFileVersion.mid(first + 1, second - first - 1));
}

int TKVersionInfo::GetRelease() const
{
  const qsizetype second = NthDot(FFileVersion, 2);
  const qsizetype third = NthDot(FFileVersion, 3);
  if (second < 0 || third < 0)
    return -1;
  return StrToIntStrict(FFileVersion.mid(second + 1, third - second - 1));
}

bool TKVersionInfo::IsDevelopmentVersion() const
{
  return IsDevelopmentRelease(GetMajor(), GetMinor(), GetRelease());
}

bool TKVersionInfo::IsPreAlphaVersion() const
{
  return IsPreAlphaRelease(GetRelease());
}

bool TKVersionInfo::IsAlphaVersion() const
{
  return IsAlphaRelease(GetRelease());
}

bool TKVersionInfo::IsDevelopmentRelease(int major, int minor, int release)
{
  return major == 0 || minor == 0 || release == 0;
}

bool TKVersionInfo::IsPreAlphaRelease(int release)
{
  // Integer division drops the last two digits: 437 / 100 is 4. A missing release of -1 gives 0
  // and does not match.
  return release / 100 == 4;
}

bool TKVersionInfo::IsAlphaRelease(int release)
{
  return release / 100 == 5;
}

TKVersionInfo& GlobalVersionInfo()
{
  return RequireGlobal(GVersionInfo, "GlobalVersionInfo");
}

bool HasGlobalVersionInfo()
{
  return GVersionInfo != nullptr;
}

void CreateGlobalVersionInfo()
{
  GVersionInfo = std::make_unique<TKVersionInfo>();
}

void CreateGlobalVersionInfo(std::unique_ptr<TKVersionInfo> info)
{
  // Takes ownership; after a null info HasGlobalVersionInfo returns false.
  GVersionInfo = std::move(info);
}

void FreeGlobalVersionInfo()
{
  GVersionInfo.reset();
}
