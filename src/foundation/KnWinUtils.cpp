#include "KnWinUtils.h"

#include "KnUtils.h"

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
