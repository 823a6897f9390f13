/*
 * Checks the table of component versions and the lookup functions that read from it. Each test
 * registers made-up components in the table reached through GlobalComponentVersions and then asks
 * the free functions about them, so no library has to be installed or loaded. The functions take
 * no table argument: what a test registers is their only link to it, and registration must come
 * first. The failure cases fix both the exception type and the exact message text.
 */
#include "KnDllUtils.h"
#include "KnTestUtils.h"

#include <gtest/gtest.h>

namespace
{
// A fresh global table for each test.
class KnDllUtilsTest : public testing::Test
{
private:
  TKTestComponentTableScope FTable;
  // The message checks below compare whole English sentences, so a language chosen by an earlier
  // test must not carry over into these.
  TKTestLanguageScope FLanguage;
};
} // namespace

TEST_F(KnDllUtilsTest, RegistersLooksUpAndReplacesComponents)
{
  TKComponentVersionTable& table = GlobalComponentVersions();
  TKComponentInfo frame;
  frame.Name = QStringLiteral("UIFrame.ocx");
  frame.ClassId = QStringLiteral("{1AF898E3-ACD5-11D0-A05F-0020AFD66701}");
  frame.FileName = QStringLiteral("/opt/lithova/lib/UIFrame.ocx");
  frame.FileVersion = QStringLiteral("1.3.6.2");
  frame.ProductVersion = QStringLiteral("1.3");
  frame.CompanyName = QStringLiteral("Varnholt");
  table.RegisterComponent(frame);
  table.RegisterComponentVersion(QStringLiteral("zlib"), QStringLiteral("1.2.13"));

  EXPECT_EQ(table.ComponentNames(), (QStringList{QStringLiteral("UIFrame.ocx"), QStringLiteral("zlib")}));
  // A bare name is matched without regard to case, but a name with a folder is compared exactly:
  // uiframe.OCX is found, while the full path written in small letters is not.
  EXPECT_EQ(table.GetComponentVersion(QStringLiteral("uiframe.OCX")), QStringLiteral("1.3.6.2"));
  EXPECT_EQ(table.GetComponentVersion(QStringLiteral("/opt/lithova/lib/UIFrame.ocx")), QStringLiteral("1.3.6.2"));
  EXPECT_TRUE(table.GetComponentVersion(QStringLiteral("/opt/lithova/lib/uiframe.ocx")).isEmpty());
  // The class id is matched without regard to case as well, since the entry was registered in
  // capitals.
  EXPECT_EQ(GetComServerPath(QStringLiteral("{1af898e3-acd5-11d0-a05f-0020afd66701}")), frame.FileName);
  EXPECT_TRUE(GetComServerPath(QStringLiteral("{00000000-0000-0000-0000-000000000000}")).isEmpty());

  // Kind 1 asks for the file version and kind 2 for the product version, both padded with zeros to
  // four parts, so the product version 1.3 becomes 1.3.0.0. The zlib entry was registered without
  // a product version, and kind 2 then gives its file version 1.2.13 as 1.2.13.0. Another kind,
  // such as 3, or an unknown component gives an empty text.
  const struct
  {
    const char* name;
    int kind;
    const char* expected;
  } versions[] = {{"UIFrame.ocx", 1, "1.3.6.2"}, {"UIFrame.ocx", 2, "1.3.0.0"}, {"UIFrame.ocx", 3, ""},
                  {"zlib", 1, "1.2.13.0"},      {"zlib", 2, "1.2.13.0"},      {"missing.dll", 1, ""}};
  for (const auto& v : versions)
    EXPECT_EQ(GetFileVersionText(QLatin1String(v.name), v.kind), QLatin1String(v.expected)) << v.name << v.kind;

  // Registering under a name that differs only in case replaces the entry, so the count stays at 2
  // and the old spelling finds the new version.
  table.RegisterComponentVersion(QStringLiteral("ZLIB"), QStringLiteral("1.3"));
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.GetComponentVersion(QStringLiteral("zlib")), QStringLiteral("1.3"));
  EXPECT_TRUE(table.UnregisterComponent(QStringLiteral("zlib")));
  EXPECT_FALSE(table.UnregisterComponent(QStringLiteral("zlib")));

  // A version to be registered needs one to four numeric parts. Empty parts, a trailing dot,
  // letters, a fifth part and a sign are refused with an exception.
  for (const char* bad : {"", "1..2", "1.2.", "a.b", "1.2.3.4.5", "-1.2"})
    EXPECT_THROW(table.RegisterComponentVersion(QStringLiteral("x"), QLatin1String(bad)), EComponentTableError) << bad;
  EXPECT_THROW(table.RegisterComponentVersion(QStringLiteral("  "), QStringLiteral("1.0")), EComponentTableError);
}

TEST_F(KnDllUtilsTest, ModuleVersionsAndTheMinimumCheck)
{
  GlobalComponentVersions().RegisterComponentVersion(QStringLiteral("fbclient.dll"), QStringLiteral("3.0.10.33601"));
  // Starting from -1 shows that the call writes each part, including the minor part, which is
  // really 0.
  int major = -1, minor = -1, release = -1, build = -1;
  EXPECT_TRUE(GetModuleVersion(QStringLiteral("FBCLIENT.DLL"), major, minor, release, build));
  // One sum checks three parts: 3 * 1000 + 0 * 100 + 10 = 3010.
  EXPECT_EQ(major * 1000 + minor * 100 + release, 3010);
  EXPECT_EQ(build, 33601);
  EXPECT_FALSE(GetModuleVersion(QStringLiteral("other.dll"), major, minor, release, build));
  // A failed lookup clears the outputs; the values of fbclient.dll from the call before must not
  // remain.
  EXPECT_EQ(major + minor + release + build, 0);

  // The minimum is inclusive, so an equal version passes. A component that is not in the table
  // passes too, whatever version is asked for.
  EXPECT_NO_THROW(CheckDllVersion(QStringLiteral("fbclient.dll"), QStringLiteral("3.0.10.33601")));
  EXPECT_NO_THROW(CheckDllVersion(QStringLiteral("fbclient.dll"), QStringLiteral("2.5")));
  EXPECT_NO_THROW(CheckDllVersion(QStringLiteral("notloaded.dll"), QStringLiteral("9.0")));
  // EXPECT_THROW cannot look at the message, so the exception is caught by hand, and ADD_FAILURE
  // reports the case where nothing is thrown.
  try
  {
    CheckDllVersion(QStringLiteral("fbclient.dll"), QStringLiteral("4.0.0.0"));
    ADD_FAILURE() << "an older component passed";
  }
  catch (const EDllError& e)
  {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Version 4.0.0.0 or higher of fbclient.dll required, while version 3.0.10.33601 is installed"));
  }
}

TEST_F(KnDllUtilsTest, DllInformationComesFromTheTable)
{
  TKComponentInfo info;
  info.Name = QStringLiteral("libgeo.so");
  info.FileVersion = QStringLiteral("2.1.0.7");
  info.CompanyName = QStringLiteral("Varnholt");
  info.LegalCopyright = QStringLiteral("(c)");
  info.ProductName = QStringLiteral("Geo");
  GlobalComponentVersions().RegisterComponent(info);
  QString fileName, company, version, copyright, trademarks, product;
  GetDllVersionInfo(QStringLiteral("libgeo.so"), fileName, company, version, copyright, trademarks, product);
  EXPECT_EQ(fileName, QStringLiteral("libgeo.so"));
  EXPECT_EQ(company, QStringLiteral("Varnholt"));
  EXPECT_EQ(version, QStringLiteral("2.1.0.7"));
  EXPECT_EQ(product, QStringLiteral("Geo"));
  // No FileName was registered for this component, so its path falls back to the registered Name,
  // in the registered spelling and not in that of the query.
  EXPECT_EQ(GetDllPath(QStringLiteral("LIBGEO.SO")), QStringLiteral("libgeo.so"));
  EXPECT_TRUE(GetDllPath(QStringLiteral("none.so")).isEmpty());
  try
  {
    GetDllVersionInfo(QStringLiteral("none.so"), fileName, company, version, copyright, trademarks, product);
    ADD_FAILURE();
  }
  catch (const EDllGeneralError& e)
  {
    EXPECT_EQ(e.Message(), QStringLiteral("The dll could not be found.: none.so"));
  }
}
