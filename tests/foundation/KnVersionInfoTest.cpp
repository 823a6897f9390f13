#include "KnErrors.h"
#include "KnVersionInfo.h"
#include "LithovaVersion.h"

#include <gtest/gtest.h>

TEST(KnVersionInfo, ReleaseKindsFollowTheVersionParts)
{
  const struct
  {
    const char* version;
    int release;
    bool development;
    bool preAlpha;
    bool alpha;
  } cases[] = {
    {"21.1.450.12", 450, false, true, false}, {"21.0.1.5", 1, true, false, false},
    {"21.1.1", -1, false, false, false},      {"3.2.550.1", 550, false, false, true},
    {"3.2.0.1", 0, true, false, false},       {"3.2.399.1", 399, false, false, false},
    {"3.2.600.1", 600, false, false, false},
  };
  for (const auto& c : cases)
  {
    const TKVersionInfo info(QStringLiteral("Lithova"), QLatin1String(c.version), QString());
    EXPECT_EQ(info.GetRelease(), c.release) << c.version;
    EXPECT_EQ(info.IsDevelopmentVersion(), c.development) << c.version;
    EXPECT_EQ(info.IsPreAlphaVersion(), c.preAlpha) << c.version;
    EXPECT_EQ(info.IsAlphaVersion(), c.alpha) << c.version;
  }
  EXPECT_TRUE(TKVersionInfo::IsDevelopmentRelease(0, 5, 5));
  EXPECT_FALSE(TKVersionInfo::IsDevelopmentRelease(1, 5, 5));
  // The sign counts: 450 is pre-alpha, -450 is not.
  EXPECT_FALSE(TKVersionInfo::IsPreAlphaRelease(-450));
}

TEST(KnVersionInfo, TextPartsOfTheFileVersion)
{
  const struct
  {
    const char* version;
    const char* majorMinor;
    const char* releaseBuild;
    // A part is given only when a dot follows it, so "3.2" has a major text but no major and minor
    // text. The free function GetMajorMinorText differs: it returns "7" for "7", where the method
    // returns nothing.
    const char* majorText;
  } cases[] = {{"3.2.1.5", "3.2", "1.5", "3"}, {"3.2", "", "", "3"}, {"7", "", "", ""}, {"", "", "", ""}};
  for (const auto& c : cases)
  {
    const TKVersionInfo info(QString(), QLatin1String(c.version), QString());
    EXPECT_EQ(info.GetMajorMinorText(), QLatin1String(c.majorMinor)) << c.version;
    EXPECT_EQ(info.GetReleaseBuildText(), QLatin1String(c.releaseBuild)) << c.version;
    EXPECT_EQ(info.GetMajorText(), QLatin1String(c.majorText)) << c.version;
  }
  const TKVersionInfo info(QString(), QStringLiteral("3.2.1.5"), QString());
  EXPECT_EQ(info.GetMajor(), 3);
  EXPECT_EQ(info.GetMinor(), 2);
  // Parts are converted when asked for. The bad minor number does not disturb the constructor or
  // GetMajor and raises only in GetMinor.
  const TKVersionInfo bad(QString(), QStringLiteral("3.x.1.5"), QString());
  EXPECT_EQ(bad.GetMajor(), 3);
  EXPECT_THROW(bad.GetMinor(), EConvertError);
}

TEST(KnVersionInfo, TheBuildsValuesByDefault)
{
  const TKVersionInfo info;
  EXPECT_EQ(info.GetProductName(), QStringLiteral(LITHOVA_PRODUCT_NAME));
  EXPECT_EQ(info.GetFileVersion(), QStringLiteral(LITHOVA_FILE_VERSION));
  EXPECT_EQ(info.GetLegalCopyright(), QStringLiteral(LITHOVA_COPYRIGHT));
  // The major number is also a macro of its own, so this fails if it no longer agrees with the
  // version text.
  EXPECT_EQ(info.GetMajor(), LITHOVA_VERSION_MAJOR);
}
