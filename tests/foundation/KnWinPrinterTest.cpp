/*
 * Tests the program's choice of a current printer: a chosen name holds while that printer is
 * installed, otherwise the system default applies, and with no default the first printer is
 * selected with a message. The fixture feeds a global printer object from a list held by the test
 * and counts the messages its scripted responder receives. The object is created by Install and
 * freed in TearDown.
 */
#include "KnMessageDlg.h"
#include "KnWinPrinter.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// The printer object reads a list the test can change between calls (printers added or
// removed while the program runs); every message is answered by a script.
class KnWinPrinter : public testing::Test
{
protected:
  void SetUp() override { SetMessageResponder(&FResponder); }
  void TearDown() override
  {
    // The responder is a member of the fixture, so the global pointer to it must be cleared before
    // the fixture is destroyed.
    SetMessageResponder(nullptr);
    FreeGlobalWinPrinter();
  }
  void Install(const QStringList& names, const QString& defaultName)
  {
    *FNames = names;
    *FDefault = defaultName;
    TKPrinterSource source;
    // The callbacks hold shared copies of the pointers, not of the values. A later change to
    // *FNames is therefore seen without a new Install, and the data lives as long as the printer
    // object needs it.
    auto names_ = FNames;
    auto default_ = FDefault;
    source.PrinterNames = [names_] { return *names_; };
    source.DefaultPrinterName = [default_] { return *default_; };
    CreateGlobalWinPrinter(source);
  }
  int MessagesShown() const { return int(FResponder.Requests().size()); }

  std::shared_ptr<QStringList> FNames = std::make_shared<QStringList>();
  std::shared_ptr<QString> FDefault = std::make_shared<QString>();
  TKScriptedResponder FResponder;
};
} // namespace

TEST_F(KnWinPrinter, NoPrintersInstalled)
{
  Install({}, QString());
  GlobalWinPrinter().ReadPrinters();
  EXPECT_TRUE(GlobalWinPrinter().Printers().isEmpty());
  EXPECT_EQ(GlobalWinPrinter().CurrentPrinterName(), QString());
  EXPECT_FALSE(GlobalWinPrinter().SetDefaultPrinter(QStringLiteral("Office")));
  EXPECT_FALSE(SelectDefaultPrinter());
  EXPECT_FALSE(CheckPrinterAvailable());
  // With no printers, selecting and checking just return false, and the user is not asked or told
  // anything.
  EXPECT_EQ(MessagesShown(), 0);
}

TEST_F(KnWinPrinter, CurrentPrinterIsProgramLocal)
{
  struct Case
  {
    QStringList installed;
    QString systemDefault;
    QString choose; // empty: choose nothing
    bool chosen;
    QString current;
  };
  const Case cases[] = {
    {{"Office", "Plotter"}, "Plotter", "", false, "Plotter"},
    {{"Office", "Plotter"}, "Plotter", "Office", true, "Office"},
    {{"Office", "Plotter"}, "Plotter", "Missing", false, "Plotter"},
    // Names are compared exactly.
    {{"Office", "Plotter"}, "Plotter", "office", false, "Plotter"},
    // A stale system default that is no longer installed is no printer.
    {{"Office"}, "Gone", "", false, ""},
  };
  for (const Case& c : cases)
  {
    // Each case makes a new global printer object, so a choice from the case before does not carry
    // over.
    Install(c.installed, c.systemDefault);
    if (!c.choose.isEmpty())
    {
      EXPECT_EQ(GlobalWinPrinter().SetDefaultPrinter(c.choose), c.chosen) << c.choose.toStdString();
    }
    EXPECT_EQ(GlobalWinPrinter().CurrentPrinterName(), c.current) << c.choose.toStdString();
    // The system default is read, never written.
    EXPECT_EQ(*FDefault, c.systemDefault);
  }
}

TEST_F(KnWinPrinter, RemovedPrinterFallsBackToTheSystemDefault)
{
  Install({"Office", "Plotter"}, "Plotter");
  ASSERT_TRUE(GlobalWinPrinter().SetDefaultPrinter(QStringLiteral("Office")));
  *FNames = QStringList({"Plotter"});
  // The earlier choice is checked against the present list at every call. Office has gone from it,
  // so the name falls back without a new selection.
  EXPECT_EQ(GlobalWinPrinter().CurrentPrinterName(), QStringLiteral("Plotter"));
}

TEST_F(KnWinPrinter, WithoutDefaultTheFirstPrinterIsSelectedOnce)
{
  Install({"Office", "Plotter"}, QString());
  // No default exists, so the check itself selects Office, the first in the list, and shows one
  // message with an OK button.
  EXPECT_TRUE(CheckPrinterAvailable());
  ASSERT_EQ(MessagesShown(), 1);
  EXPECT_EQ(FResponder.Requests()[0].Msg, QStringLiteral("Selecting default printer"));
  EXPECT_EQ(FResponder.Requests()[0].Buttons, TKMsgButtons(TKMsgButton::OK));
  // The test never calls ReadPrinters, so the check must have filled this list.
  EXPECT_EQ(GlobalWinPrinter().Printers(), QStringList({"Office", "Plotter"}));
  EXPECT_EQ(GlobalWinPrinter().CurrentPrinterName(), QStringLiteral("Office"));
  // Office is now the current printer, so the second check finds it and stays silent.
  EXPECT_TRUE(CheckPrinterAvailable());
  EXPECT_EQ(MessagesShown(), 1);
}

TEST_F(KnWinPrinter, WithoutAnInstalledSourceThereIsNoPrinter)
{
  // This test needs a start without an installed source. The source is global and TearDown does
  // not reset it, which is why the last line puts an empty one back.
  ASSERT_FALSE(InstalledPrinterSource().PrinterNames);
  CreateGlobalWinPrinter();
  GlobalWinPrinter().ReadPrinters();
  EXPECT_TRUE(GlobalWinPrinter().Printers().isEmpty());
  EXPECT_FALSE(CheckPrinterAvailable());
  EXPECT_EQ(MessagesShown(), 0);
  // The printer object follows a source installed after it was made.
  SetInstalledPrinterSource(TKPrinterSource::Fixed({QStringLiteral("Office")}, QStringLiteral("Office")));
  EXPECT_EQ(GlobalWinPrinter().CurrentPrinterName(), QStringLiteral("Office"));
  SetInstalledPrinterSource({});
}

TEST(KnWinPrinterGlobal, UsedOutsideStartUpFails)
{
  // The object may already be gone at this point, so freeing has to accept that. The accessor then
  // raises instead of returning a reference to nothing.
  FreeGlobalWinPrinter();
  EXPECT_FALSE(HasGlobalWinPrinter());
  EXPECT_ANY_THROW(GlobalWinPrinter());
}
