/*
 * Checks how a message box gets its answer and where its window goes. A message is offered to the
 * installed responder first, then to the presenter, and with neither it gets the escape answer at
 * once. Both are shared by the whole program, so responders are installed through a guard and the
 * presenter is taken out by hand. Other tests feed tables to the plain functions behind the box,
 * such as button choice, help keyword and placing.
 */
#include "KnTestUtils.h"
#include "KnErrors.h"
#include "KnGlobalConstants.h"
#include "KnGlobals.h"
#include "KnRegistryTestScope.h"
#include "KnMessageDlg.h"

#include <gtest/gtest.h>

namespace
{
using B = TKMsgButton;

// Lists the set flags by name, in the order of AllMessageButtons(), as the failure text of the
// button table.
QString ButtonsText(TKMsgButtons buttons)
{
  QStringList names;
  for (TKMsgButton button : AllMessageButtons())
    if (buttons.testFlag(button))
      names.append(MessageButtonName(button));
  return names.join(u',');
}
} // namespace

TEST(KnMessageDlg, ScriptedResponderAnswersInOrderAndRecords)
{
  TKScriptedResponder responder({B::No, B::Cancel});
  TKMessageResponderGuard guard(&responder);
  EXPECT_EQ(ShowCenteredMessageDlg(QStringLiteral("Save changes?"), TKMsgDlgType::Confirmation,
                                   B::Yes | B::No | B::Cancel, 0),
            B::No);
  EXPECT_EQ(ShowCenteredMessageDlg(QStringLiteral("Again?"), TKMsgDlgType::Warning, B::OK | B::Cancel, 12), B::Cancel);
  // The script is used up: the default button answers, as Enter would.
  EXPECT_EQ(ShowInformationDlg(QStringLiteral("Done.")), B::OK);
  EXPECT_EQ(ShowCenteredMessageDlg(QStringLiteral("Go on?"), TKMsgDlgType::Confirmation, B::Yes | B::No, 0), B::Yes);

  // Messages answered after the script ran out are recorded too, so four calls leave four
  // requests.
  ASSERT_EQ(responder.Requests().size(), 4u);
  const TKMessageRequest& info = responder.Requests()[2];
  EXPECT_EQ(info.Msg, QStringLiteral("Done."));
  EXPECT_EQ(info.DlgType, TKMsgDlgType::Information);
  EXPECT_EQ(info.Buttons, TKMsgButtons(B::OK));
  EXPECT_EQ(info.HelpCtx, 0);
  EXPECT_EQ(responder.Requests()[1].HelpCtx, 12);
  EXPECT_EQ(responder.RemainingAnswers(), 0);
}

TEST(KnMessageDlg, HelpContextKeepsTheMessageKeyword)
{
  TKTestRegistryScope registry;
  ASSERT_TRUE(registry.IsValid());
  // Globals that already exist belong to someone else; the test frees only what it created itself.
  const bool hadGlobals = HasAppGlobals();
  if (!hadGlobals)
    CreateAppGlobals();
  // A known old keyword shows that a message with help context 0 leaves it alone, while context
  // 1001 below replaces it.
  AppGlobals().SetLastHelpKeyword(QStringLiteral("Earlier"));
  TKScriptedResponder responder;
  {
    TKMessageResponderGuard guard(&responder);
    ShowCenteredMessageDlg(QStringLiteral("No help: here"), TKMsgDlgType::Warning, B::OK, 0);
    EXPECT_EQ(AppGlobals().LastHelpKeyword(), QStringLiteral("Earlier"));
    ShowCenteredMessageDlg(QStringLiteral("Soil model unknown: Clay-2"), TKMsgDlgType::Error, B::OK, 1001);
    EXPECT_EQ(AppGlobals().LastHelpKeyword(), QStringLiteral("Soilmodelunknown"));
  }
  if (!hadGlobals)
    FreeAppGlobals();
  // Without program globals a message with help context is still shown.
  if (!hadGlobals)
  {
    TKMessageResponderGuard guard(&responder);
    EXPECT_EQ(ShowCenteredMessageDlg(QStringLiteral("Late: message"), TKMsgDlgType::Error, B::OK, 5), B::OK);
  }
}

// A scripted answer must be one of the buttons shown. Yes is not on a box with just OK, so the
// call throws instead of returning an answer that was not offered.
TEST(KnMessageDlg, ScriptThatDoesNotFitTheMessageFails)
{
  TKScriptedResponder responder({B::Yes});
  TKMessageResponderGuard guard(&responder);
  EXPECT_THROW(ShowInformationDlg(QStringLiteral("Only OK here")), EKError);
}

TEST(KnMessageDlg, GuardPutsThePreviousResponderBack)
{
  TKScriptedResponder outer;
  TKMessageResponderGuard outerGuard(&outer);
  {
    // The responder is declared before its guard, so the guard goes first and the outer responder
    // is back before this one is destroyed.
    TKScriptedResponder inner({B::Yes});
    TKMessageResponderGuard innerGuard(&inner);
    EXPECT_EQ(MessageResponder(), &inner);
  }
  EXPECT_EQ(MessageResponder(), &outer);
}

// The escape button is Cancel if shown, else No, and OK for OK alone. For the other sets in the
// table it is Cancel even though no such button is shown: Ignore with Close gives Cancel, so the
// answer can lie outside the set. Help is passed over as the default.
TEST(KnMessageDlg, DefaultAndEscapeButtons)
{
  struct Case
  {
    TKMsgButtons buttons;
    TKMsgButton defaultButton;
    TKMsgButton escapeButton;
  };
  const Case cases[] = {
    {B::OK, B::OK, B::OK},
    {B::OK | B::Cancel, B::OK, B::Cancel},
    {B::Yes | B::No, B::Yes, B::No},
    {B::Yes | B::No | B::Cancel, B::Yes, B::Cancel},
    {B::Abort | B::Retry | B::Ignore, B::Retry, B::Cancel},
    {B::Ignore | B::Close, B::Ignore, B::Cancel},
    {B::Help | B::Close, B::Close, B::Cancel},
    // No buttons: OK is shown so the message can be answered.
    {TKMsgButtons(), B::OK, B::OK},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(DefaultMessageButton(c.buttons), c.defaultButton) << ButtonsText(c.buttons).toStdString();
    EXPECT_EQ(EscapeMessageButton(c.buttons), c.escapeButton) << ButtonsText(c.buttons).toStdString();
  }
}

// The text is cut at the first colon, or at the first full stop if there is no colon, so "Disk is
// full. Try again: later" keeps its stop. Blanks are dropped. A hyphen or slash becomes a full
// stop without causing a cut, as "Pre-consolidation/stress" shows.
TEST(KnMessageDlg, HelpKeywordFromMessage)
{
  struct Case
  {
    const char* msg;
    const char* keyword;
  };
  const Case cases[] = {
    {"File not found: C:/data/x.geo", "Filenotfound"},
    {"Disk is full. Try again: later", "Diskisfull.Tryagain"},
    {"Value out of range. Use 1-5", "Valueoutofrange"},
    {"Pre-consolidation/stress", "Pre.consolidation.stress"},
    {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakeHelpKeywordFromMessage(QString::fromUtf8(c.msg)), QString::fromUtf8(c.keyword)) << c.msg;
}

// The first window is centred at 100 + (600 - 200) / 2 = 300 across. In the third case 1700 + (400
// - 500) / 2 = 1650 would end at 2150, so x becomes 1920 - 500 = 1420. The left and top limits
// must win over the right and bottom ones, or a window larger than the screen would start at a
// negative position.
TEST(KnMessageDlg, CenteredPositionStaysOnScreen)
{
  struct Case
  {
    QRect parent;
    QSize size;
    QRect screen;
    QPoint expected;
  };
  const Case cases[] = {
    {QRect(100, 100, 600, 400), QSize(200, 100), QRect(0, 0, 1920, 1080), QPoint(300, 250)},
    // Odd differences are divided as integers.
    {QRect(0, 0, 101, 101), QSize(50, 50), QRect(0, 0, 1920, 1080), QPoint(25, 25)},
    // Past the right and bottom edges: moved back inside.
    {QRect(1700, 900, 400, 300), QSize(500, 400), QRect(0, 0, 1920, 1080), QPoint(1420, 680)},
    // Before the left and top edges: 0.
    {QRect(-300, -200, 100, 100), QSize(300, 300), QRect(0, 0, 1920, 1080), QPoint(0, 0)},
    // Larger than the screen: the top left corner stays visible.
    {QRect(0, 0, 800, 600), QSize(1000, 700), QRect(0, 0, 800, 600), QPoint(0, 0)},
    // A second screen to the right of the first.
    {QRect(1920, 0, 1920, 1080), QSize(400, 200), QRect(1920, 0, 1920, 1080), QPoint(2680, 440)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CenteredWindowPosition(c.parent, c.size, c.screen), c.expected);
}

TEST(KnMessageDlg, AWindowIsFittedWithItsFrameInsideTheAvailableArea)
{
  // A title bar of 28 and borders of 4, as a window manager puts round a window.
  const QMargins frame(4, 28, 4, 4);
  const QRect area(0, 0, 1280, 994); // a 1280x1024 screen less a panel of 30
  struct Case
  {
    const char* what;
    QRect client;
    QRect expected;
  };
  // The frame takes 4 + 4 across and 28 + 4 down, so the largest client is 1272 by 962. Past the
  // right edge x is 1280 - 4 - 600 = 676; far below, y is 994 - 4 - 400 = 590.
  const Case cases[] = {
    {"inside: kept", QRect(100, 100, 600, 400), QRect(100, 100, 600, 400)},
    {"the whole screen as client: shrunk by the frame", QRect(0, 0, 1280, 1024), QRect(4, 28, 1272, 962)},
    {"title bar above the screen: moved down", QRect(200, 0, 600, 400), QRect(200, 28, 600, 400)},
    {"past the right edge: moved back", QRect(1000, 100, 600, 400), QRect(676, 100, 600, 400)},
    {"far off every screen: brought in", QRect(-90000, 90000, 600, 400), QRect(4, 590, 600, 400)},
    {"huge: the area less the frame", QRect(0, 0, 100000, 100000), QRect(4, 28, 1272, 962)},
  };
  for (const Case& c : cases)
  {
    const QRect fitted = ClientRectInsideArea(c.client, frame, area);
    EXPECT_EQ(fitted, c.expected) << c.what;
    EXPECT_TRUE(area.contains(fitted.marginsAdded(frame))) << c.what;
  }
}

TEST(KnMessageDlg, AWindowBelongsToTheScreenHoldingMostOfIt)
{
  // The first window spans x 1800 to 2200, with 120 columns on the first area and 280 on the
  // second. Without overlap the first entry is returned, so the primary screen must lead the list.
  const QList<QRect> areas = {QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 994)};
  EXPECT_EQ(AreaHoldingWindow(QRect(1800, 10, 400, 300), areas), areas[1]);
  EXPECT_EQ(AreaHoldingWindow(QRect(100, 10, 400, 300), areas), areas[0]);
  EXPECT_EQ(AreaHoldingWindow(QRect(-5000, -5000, 400, 300), areas), areas[0]) << "on no screen: the primary";
}

namespace
{
// Answers every message with one button and records it.
class TKTestPresenter : public TKMessagePresenter
{
public:
  explicit TKTestPresenter(TKMsgButton answer) : FAnswer(answer) {}
  TKMsgButton Present(const TKMessageRequest& request) override
  {
    Shown.append(request.Msg);
    return FAnswer;
  }
  QStringList Shown;

private:
  TKMsgButton FAnswer;
};
} // namespace

TEST(KnMessageDlg, ResponderComesFirstThenPresenterThenTheCautiousAnswer)
{
  ASSERT_EQ(MessageResponder(), nullptr);
  ASSERT_EQ(MessagePresenter(), nullptr);
  // Nothing to show it with: the escape answer, without waiting.
  EXPECT_EQ(ShowCenteredMessageDlg(QStringLiteral("Overwrite?"), TKMsgDlgType::Confirmation, B::Yes | B::No, 0),
            B::No);

  TKTestPresenter presenter(B::Yes);
  // The presenter is a local object set without a guard, so the reset to nullptr below must come
  // before it goes out of scope.
  SetMessagePresenter(&presenter);
  EXPECT_EQ(ShowCenteredMessageDlg(QStringLiteral("Overwrite?"), TKMsgDlgType::Confirmation, B::Yes | B::No, 0),
            B::Yes);
  {
    TKScriptedResponder responder({B::No});
    TKMessageResponderGuard guard(&responder);
    EXPECT_EQ(ShowCenteredMessageDlg(QStringLiteral("Again?"), TKMsgDlgType::Confirmation, B::Yes | B::No, 0), B::No);
  }
  SetMessagePresenter(nullptr);
  // One entry is right: the first call came before the presenter was installed, and "Again?" was
  // answered by the responder.
  EXPECT_EQ(presenter.Shown, QStringList({QStringLiteral("Overwrite?")}));
}
