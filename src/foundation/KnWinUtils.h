#pragma once
// System helpers: version comparison of installed components and related checks.

#include <QString>

// -1, 0 or 1; 0 when either text is empty; a missing part is lower than a present one.
// Without withReleaseBuild only major and minor count.
int CompareVersions(const QString& a, const QString& b, bool withReleaseBuild);
