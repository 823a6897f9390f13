/*
 * Tests the registry class that keeps typed values in INI files, with one file tree for the user
 * and one for the machine. Each test first creates a scope that redirects storage, then seeds
 * values and reads them back through a registry object with an opened key. Reads come in two
 * forms, one that throws on a missing or unreadable value and one that returns the caller's
 * default. Writing needs a key opened for writing, which the machine root refuses.
 */
#include "KnFormatSettings.h"
#include "KnRegistry.h"
#include "KnRegistryTestScope.h"
#include "KnTestUtils.h"

#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

namespace
{
const QString Key = QStringLiteral("Software\\Varnholt\\Lithova\\Preferences");
} // namespace

TEST(KnRegistry, TypedValuesRoundTripInTheUserScope)
{
  TKTestRegistryScope scope;
  ASSERT_TRUE(scope.IsValid());
  // A comma locale around the program must not change what is stored.
  const QLocale savedLocale;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TKDecimalSeparatorGuard comma(u',');
  // Nearly every character here has a meaning in INI files read by QSettings: commas split lists,
  // a semicolon starts a comment, and @, = and the backslash are special too. The umlaut checks
  // the text encoding.
  const QString awkward = QStringLiteral("a, b|\"c d\"=@x;y\\z ä");
  {
    TKRegistry registry;
    EXPECT_FALSE(registry.KeyExists(Key));
    // With false as second argument a missing key is not created and opening fails; the next call
    // passes true and creates it.
    EXPECT_FALSE(registry.OpenKey(Key, false));
    ASSERT_TRUE(registry.OpenKey(Key, true));
    registry.WriteBool(QStringLiteral("Toolbar"), true);
    registry.WriteInteger(QStringLiteral("Window left"), -15);
    registry.WriteFloat(QStringLiteral("Factor"), 0.1);
    registry.WriteString(QStringLiteral("Text"), awkward);
    // Flushing and then leaving the block ends the writer before the file is examined, so the
    // second object has to read stored data.
    registry.Flush();
  }
  QLocale::setDefault(savedLocale);
  EXPECT_TRUE(QFileInfo(scope.Path(QStringLiteral("user/Varnholt/Registry.ini"))).isFile());
  EXPECT_FALSE(QFileInfo::exists(scope.Path(QStringLiteral("machine"))));

  TKRegistry registry;
  EXPECT_TRUE(registry.KeyExists(Key));
  ASSERT_TRUE(registry.OpenKeyReadOnly(Key));
  EXPECT_EQ(registry.CurrentPath(), Key);
  EXPECT_TRUE(registry.ReadBool(QStringLiteral("Toolbar")));
  EXPECT_EQ(registry.ReadInteger(QStringLiteral("Window left")), -15);
  // Exact comparison is intended: enough digits must be stored for 0.1 to return as the identical
  // double, whatever the decimal separator.
  EXPECT_EQ(registry.ReadFloat(QStringLiteral("Factor")), 0.1);
  EXPECT_EQ(registry.ReadString(QStringLiteral("Text")), awkward);
  // Values are kept as text, so a boolean can also be read as a string and gives 1 for true.
  EXPECT_EQ(registry.ReadString(QStringLiteral("Toolbar")), QStringLiteral("1"));
  EXPECT_EQ(registry.GetValueNames().size(), 4);
  EXPECT_THROW(registry.WriteInteger(QStringLiteral("Window left"), 1), ERegistryError) << "opened read-only";

  TKRegistry parent;
  // Forward slashes work as separators as well as backslashes. GetKeyNames lists direct children,
  // so the deeper Preferences level does not appear.
  ASSERT_TRUE(parent.OpenKeyReadOnly(QStringLiteral("Software/Varnholt")));
  EXPECT_EQ(parent.GetKeyNames(), QStringList{QStringLiteral("Lithova")});
}

TEST(KnRegistry, WrongTypesAndMissingValuesGiveTheDefault)
{
  TKTestRegistryScope scope;
  // Each value tests one parsing rule. 12abc has trailing text, 1,5 uses a comma where a point is
  // required, and 99999999999 exceeds the 32-bit maximum of 2147483647. The last two are valid:
  // true counts as a boolean, and blanks around 7 are ignored.
  for (const auto& [name, value] : {std::pair{"Flag", "maybe"}, {"Number", "12abc"}, {"Real", "1,5"},
                                    {"Big", "99999999999"}, {"Yes", "true"}, {"Spaced", " 7 "}})
    TKTestRegistryScope::SetValue(TKRegistryRoot::CurrentUser, Key, QLatin1String(name), QLatin1String(value));
  TKRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(Key));
  // Asking twice with opposite defaults proves that the caller's default is returned, not a fixed
  // value.
  EXPECT_TRUE(registry.ReadBoolDef(QStringLiteral("Flag"), true));
  EXPECT_FALSE(registry.ReadBoolDef(QStringLiteral("Flag"), false));
  EXPECT_EQ(registry.ReadIntegerDef(QStringLiteral("Number"), 3), 3);
  EXPECT_EQ(registry.ReadIntegerDef(QStringLiteral("Big"), 4), 4);
  EXPECT_EQ(registry.ReadIntegerDef(QStringLiteral("Spaced"), 0), 7);
  EXPECT_EQ(registry.ReadFloatDef(QStringLiteral("Real"), 2.5), 2.5);
  EXPECT_TRUE(registry.ReadBoolDef(QStringLiteral("Yes"), false));
  EXPECT_EQ(registry.ReadStringDef(QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_EQ(registry.ReadIntegerDef(QStringLiteral("a/b"), 9), 9);
  // The forms without a default throw for the same stored text, so callers that cannot rule out
  // bad data need the Def forms.
  EXPECT_THROW(registry.ReadInteger(QStringLiteral("Number")), ERegistryError);
  EXPECT_THROW(registry.ReadString(QStringLiteral("Missing")), ERegistryError);

  TKRegistry closed;
  // With no key open, reading with a default still works, but writing throws.
  EXPECT_EQ(closed.ReadIntegerDef(QStringLiteral("Number"), 5), 5);
  EXPECT_THROW(closed.WriteInteger(QStringLiteral("Number"), 5), ERegistryError);
}

TEST(KnRegistry, TheMachineScopeIsReadOnly)
{
  TKTestRegistryScope scope;
  const QString pathKey = QStringLiteral("Software\\Varnholt\\Path");
  // Seeding goes through the test scope because the registry class itself refuses to write to the
  // machine root.
  TKTestRegistryScope::SetValue(TKRegistryRoot::LocalMachine, pathKey, QStringLiteral("Interbase Data"),
                                QStringLiteral("/srv/ib"));
  TKRegistry machine(TKRegistryRoot::LocalMachine);
  // Asking for write access fails for an existing key as well as for a new one; only the read-only
  // open below succeeds.
  EXPECT_FALSE(machine.OpenKey(pathKey, true));
  EXPECT_FALSE(machine.OpenKey(QStringLiteral("Software\\Varnholt\\New"), true));
  ASSERT_TRUE(machine.OpenKeyReadOnly(pathKey));
  EXPECT_EQ(machine.ReadString(QStringLiteral("Interbase Data")), QStringLiteral("/srv/ib"));
  EXPECT_THROW(machine.WriteString(QStringLiteral("Interbase Data"), QStringLiteral("x")), ERegistryError);
  EXPECT_THROW(machine.DeleteValue(QStringLiteral("Interbase Data")), ERegistryError);

  // Fallbacks are off: the user's root does not see the machine's values.
  TKRegistry user;
  EXPECT_FALSE(user.OpenKeyReadOnly(pathKey));
}

TEST(KnRegistry, HandWrittenCommaValuesReadAsOneText)
{
  TKTestRegistryScope scope;
  // QSettings reads an unquoted value with a comma as a list of strings, so the registry class has
  // to join the parts again. The text is written by hand because a saved value would be quoted and
  // miss this case.
  WriteTestFile(scope.Path(QStringLiteral("user/Varnholt/Registry.ini")),
                "[Software]\nVarnholt\\CompanyData\\Name1=Smith, Jones and Partners\n");
  TKRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("Software\\Varnholt\\CompanyData")));
  EXPECT_EQ(registry.ReadString(QStringLiteral("Name1")), QStringLiteral("Smith, Jones and Partners"));
}
