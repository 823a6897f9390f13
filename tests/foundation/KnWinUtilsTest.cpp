/*
 * Covers file version texts, the check of two registered controls, the check for a writable file,
 * component base names, hardware addresses and facts about the operating system. The fixture sends
 * messages to a scripted responder and gives each test its own component table and language scope.
 * Version tests feed the control check: versions are parsed into two 32-bit words, compared, and
 * then judged per control. The last tests also query the real machine, so they compare results
 * with each other or with Qt and not with fixed values.
 */
#include "KnDllUtils.h"
#include "KnTestUtils.h"
#include "KnWinUtils.h"

#include <QDir>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// A fresh component table and English messages for each test; every message is scripted.
class KnWinUtils : public testing::Test
{
protected:
  void SetUp() override { SetMessageResponder(&FResponder); }
  // The responder dies with the fixture, so the global pointer is reset first.
  void TearDown() override { SetMessageResponder(nullptr); }

  TKScriptedResponder FResponder;

private:
  TKTestComponentTableScope FTable;
  TKTestLanguageScope FLanguage;
};

// Adds one entry to the global component table. The class id is what tells the frame control from
// the graph control, and the version is stored as text, in the form the getters return.
void RegisterControl(const char* name, const char* classId, const char* version)
{
  TKComponentInfo info;
  info.Name = QString::fromUtf8(name);
  info.ClassId = QString::fromUtf8(classId);
  info.FileName = QStringLiteral("/opt/lithova/lib/") + info.Name;
  info.FileVersion = QString::fromUtf8(version);
  GlobalComponentVersions().RegisterComponent(info);
}

// Wraps the call and its two output variables into a single expression for EXPECT_THROW, where
// only the exception matters.
void ParseOnly(const char* text)
{
  uint32_t ms = 0;
  uint32_t ls = 0;
  ParseFileVersionText(QString::fromUtf8(text), ms, ls);
}
} // namespace

TEST_F(KnWinUtils, ParseFileVersionText)
{
  struct Case
  {
    const char* text;
    uint32_t ms;
    uint32_t ls;
  };
  const Case cases[] = {
    {"1,3,6,2", 0x00010003, 0x00060002},
    {"1.3.6.2", 0x00010003, 0x00060002},
    {" 1, 3, 6, 2 ", 0x00010003, 0x00060002},
    {"v1.3.10.0 beta", 0x00010003, 0x000A0000},
    {"65535.65535.65535.65535", 0xFFFFFFFF, 0xFFFFFFFF},
    {"0.0.0.0", 0, 0},
  };
  for (const Case& c : cases)
  {
    // The start value 7 shows that both words are really written, also for 0.0.0.0.
    uint32_t ms = 7, ls = 7;
    ParseFileVersionText(QString::fromUtf8(c.text), ms, ls);
    EXPECT_EQ(ms, c.ms) << c.text;
    EXPECT_EQ(ls, c.ls) << c.text;
  }

  // Exactly four parts are needed, none empty and each a number. A missing or a fifth part raises.
  const char* notVersions[] = {"", "1,3,,2", "1.3.6.", "1.3.6", "1.x.6.2", "1.3.6.2.7"};
  for (const char* text : notVersions)
    EXPECT_THROW(ParseOnly(text), EConvertError) << text;
  // Every part must fit 16 bits, the middle ones included: "1.65536.0.0" is no 2.0.0.0.
  const char* tooLarge[] = {"65536.0.0.0", "1.65536.0.0", "1.0.70000.0", "1.0.0.65536", "99999999999999.0.0.0"};
  // A number that is too large has its own exception type, apart from malformed text, even when it
  // would not fit 32 bits either.
  for (const char* text : tooLarge)
    EXPECT_THROW(ParseOnly(text), EIntOverflow) << text;
}

TEST_F(KnWinUtils, CompareFileVersionTexts)
{
  struct Case
  {
    const char* installed;
    const char* required;
    int result;
  };
  // The result is 0 for nothing installed, 1 for older, 2 for equal and 3 for newer. The upper
  // word decides first, so 1.2.65535.65535 is older than 1.3.0.0. An empty installed version is
  // answered before the required text is parsed, which is why "not a version" does not raise
  // there.
  const Case cases[] = {
    {"1.3.6.2", "1,3,6,2", 2},  {"1.3.10.0", "1,3,6,2", 3}, {"1.3.6.1", "1,3,6,2", 1},
    {"1.2.65535.65535", "1,3,0,0", 1}, {"2.0.0.0", "1,3,6,2", 3}, {"1.3.6.3", "1,3,6,2", 3},
    {"", "1,3,6,2", 0},         {"", "", 0},                {"", "not a version", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareFileVersionTexts(QString::fromUtf8(c.installed), QString::fromUtf8(c.required)), c.result)
      << c.installed << " / " << c.required;
  // Once something is installed the required text is parsed, and two parts are too few.
  EXPECT_THROW(CompareFileVersionTexts(QStringLiteral("1.3.6.2"), QStringLiteral("1,3")), EConvertError);
}

TEST_F(KnWinUtils, CheckActiveXControls)
{
  struct Case
  {
    const char* frameVersion; // nullptr: not registered
    const char* graphVersion;
    int result;               // when no error
    const char* error;        // nullptr: no error expected
  };
  const Case cases[] = {
    {nullptr, nullptr, 0, "UIFrame control not installed"},
    {"1.3.6.1", "1.3.4.1", 0, "This application needs a newer version of the UIFrame control"},
    {"1.3.6.2", nullptr, 0, "UIGraph control not installed"},
    {"1.3.6.2", "1.3.4.0", 0, "This application needs a newer version of the UIGraph control"},
    {"1.3.6.2", "1.3.4.1", 1, nullptr},
    {"1.4.0.0", "1.3.4.1", 1, nullptr},
    {"1.3.6.2", "1.3.5.0", 2, nullptr},
    {"1.3.6.2", "1.3.4.2", 2, nullptr},
  };
  for (const Case& c : cases)
  {
    // Without this, controls registered by the case before would still be found and the rows with
    // nullptr would not raise.
    GlobalComponentVersions().Clear();
    if (c.frameVersion)
      RegisterControl("UIFrame.ocx", FrameControlClassId, c.frameVersion);
    if (c.graphVersion)
      RegisterControl("UIGraph.ocx", GraphControlClassId, c.graphVersion);
    // A std::string must not be built from nullptr, so a dash stands for a control that is not
    // registered.
    const std::string label = std::string(c.frameVersion ? c.frameVersion : "-") + " " +
                              (c.graphVersion ? c.graphVersion : "-");
    // A control that is not registered gives an empty version text, not an error. Only the check
    // below raises.
    EXPECT_EQ(GetFrameControlVersion(), c.frameVersion ? QString::fromUtf8(c.frameVersion) : QString()) << label;
    EXPECT_EQ(GetGraphControlVersion(), c.graphVersion ? QString::fromUtf8(c.graphVersion) : QString()) << label;
    if (c.error)
    {
      try
      {
        CheckActiveXControls();
        ADD_FAILURE() << "no error for " << label;
      }
      catch (const EOCXError& e)
      {
        EXPECT_EQ(e.Message(), QString::fromUtf8(c.error)) << label;
      }
    }
    else
    {
      EXPECT_EQ(CheckActiveXControls(), c.result) << label;
    }
  }

  // The messages follow the interface language.
  GlobalComponentVersions().Clear();
  InterfaceLanguage = LanguageFrench;
  try
  {
    // The table is empty, so the message is again the one about the frame control, this time in
    // French.
    CheckActiveXControls();
    ADD_FAILURE() << "no error without controls";
  }
  catch (const EOCXError& e)
  {
    EXPECT_EQ(e.Message(), QStringLiteral("Contrôle UIFrame non installé"));
  }
}

TEST_F(KnWinUtils, CheckFileWritableOrShowError)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The file does not exist yet. A new file in an existing folder counts as writable, and no
  // message is shown.
  EXPECT_TRUE(CheckFileWritableOrShowError(folder.filePath(QStringLiteral("out.geo"))));
  EXPECT_TRUE(FResponder.Requests().empty());

  const QString missing = folder.filePath(QStringLiteral("no such folder/out.geo"));
  EXPECT_FALSE(CheckFileWritableOrShowError(missing));
  ASSERT_EQ(FResponder.Requests().size(), 1u);
  const TKMessageRequest& shown = FResponder.Requests()[0];
  EXPECT_EQ(shown.DlgType, TKMsgDlgType::Error);
  EXPECT_EQ(shown.Buttons, TKMsgButtons(TKMsgButton::OK));
  EXPECT_TRUE(shown.Msg.contains(QStringLiteral("does not exist"))) << shown.Msg.toStdString();
  // The check reports the missing folder and must not create it.
  EXPECT_FALSE(QDir(folder.filePath(QStringLiteral("no such folder"))).exists());
}

namespace
{
// A component of the program's own kind: its class name begins with 'T'.
class TChoiceBox : public QObject
{
  Q_OBJECT
};
} // namespace

TEST_F(KnWinUtils, ComponentBaseName)
{
  struct Case
  {
    const char* component;
    const char* className;
    const char* baseName;
  };
  // The class name loses its leading T or Q, and the component name is cut where the rest begins,
  // together with whatever follows: "ComboBox1" leaves nothing. Another first letter, a class name
  // of only "T" or a name without the class word leaves the component name as it is.
  const Case cases[] = {
    {"SoilTypeComboBox", "TComboBox", "SoilType"},
    {"SoilTypeComboBox", "QComboBox", "SoilType"},
    {"ComboBox1", "QComboBox", ""},
    {"SoilTypeEdit", "QComboBox", "SoilTypeEdit"},
    {"SoilTypeComboBox", "KComboBox", "SoilTypeComboBox"},
    {"SoilTypeComboBox", "T", "SoilTypeComboBox"},
    {"", "TComboBox", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetComponentBaseName(QString::fromUtf8(c.component), QString::fromUtf8(c.className)),
              QString::fromUtf8(c.baseName))
      << c.component << " " << c.className;

  TChoiceBox choice;
  // This overload takes both names from the object. Q_OBJECT gives the class its own name in Qt's
  // meta data, without which it would be reported as QObject.
  choice.setObjectName(QStringLiteral("DrainageChoiceBox"));
  EXPECT_EQ(GetComponentBaseName(&choice), QStringLiteral("Drainage"));
  EXPECT_EQ(GetComponentBaseName(nullptr), QString());
}

TEST_F(KnWinUtils, ParsePhysicalAddresses)
{
  const QStringList lines = {
    QStringLiteral("Windows IP Configuration"),
    QStringLiteral("   Physical Address. . . . . . . . . : 00-1A-2B-3C-4D-5E"),
    QStringLiteral("\tPhysical Address. . . . . : 00-1A-2B-3C-4D-5F   "),
    // Tunnel adapters have 64-bit addresses.
    QStringLiteral("   Physical Address. . . . . : 00-00-00-00-00-00-00-E0"),
    QStringLiteral("   Physical Address. . . . . : "),
    QStringLiteral("   Physical Address without colon 00-1A-2B-3C-4D-5E"),
    QStringLiteral("   Physikalische Adresse . . : 00-1A-2B-3C-4D-60"),
    QStringLiteral("   IPv4 Address. . . . . . . : 192.168.1.10"),
  };
  QStringList addresses = {QStringLiteral("stale")};
  ParsePhysicalAddresses(lines, addresses);
  // The first two addresses remain, without the blanks around them, and the old entry is gone. A
  // line needs the English label, a colon and an address of six bytes, so the IPv4 line and the
  // one with a German label are passed over.
  EXPECT_EQ(addresses, QStringList({QStringLiteral("00-1A-2B-3C-4D-5E"), QStringLiteral("00-1A-2B-3C-4D-5F")}));
  // No input lines still empty the list, so a caller never keeps addresses of an earlier run.
  ParsePhysicalAddresses({}, addresses);
  EXPECT_TRUE(addresses.isEmpty());
}

TEST_F(KnWinUtils, MacAddressesOfAdapters)
{
  const std::vector<TKNetworkAdapter> adapters = {
    {QStringLiteral("00:00:00:00:00:00"), true},
    {QStringLiteral("02:fc:00:00:00:01"), false},
    {QStringLiteral("00:00:00:00:00:00"), false},
    {QString(), false},
    {QStringLiteral("00:1A:2B:3C:4D:5E:6F:70"), false},
    {QStringLiteral("5A:F0:D0:BA:41:63"), false},
  };
  // Addresses that are empty, all zero or eight bytes long are dropped. The others keep their
  // order and are written in upper case with hyphens, the same form the parser returns.
  EXPECT_EQ(SelectMacAddresses(adapters),
            QStringList({QStringLiteral("02-FC-00-00-00-01"), QStringLiteral("5A-F0-D0-BA-41-63")}));

  QStringList addresses = {QStringLiteral("stale")};
  // What this returns depends on the machine, so the test writes each address into a line and
  // parses it back. An entry in another form, or the old "stale", would be lost on the way and
  // make the lists differ. With no adapters both are empty and still equal.
  GetMacAddresses(addresses);
  QStringList parsed;
  QStringList lines;
  for (const QString& address : addresses)
    lines.append(QStringLiteral("   Physical Address. . . : ") + address);
  ParsePhysicalAddresses(lines, parsed);
  EXPECT_EQ(parsed, addresses);
}

TEST_F(KnWinUtils, OperatingSystem)
{
  TKOSVersionInfo info;
  EXPECT_TRUE(GetWindowsVersionInfo(info));
  EXPECT_EQ(info.Name, QSysInfo::prettyProductName());
  EXPECT_FALSE(info.CpuArchitecture.isEmpty());
  // The word size is that of the build, not of the system. A 32-bit build can run on either kind
  // of system, so nothing is expected of it here.
  if (QSysInfo::WordSize == 64)
  {
    // A native 64-bit build runs on a 64-bit system and is no 32-bit guest.
    EXPECT_TRUE(IsOperatingSystem64Bit());
    EXPECT_FALSE(IsRunningOnWow64());
  }
}

#include "KnWinUtilsTest.moc"
