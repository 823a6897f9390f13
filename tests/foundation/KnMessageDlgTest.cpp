#include "KnTestUtils.h"
#include "KnErrors.h"
#include "KnGlobalConstants.h"
#include "KnGlobals.h"
#include "KnRegistryTestScope.h"
#include "KnMessageDlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{
using B = TKMsgButton;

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
  const bool hadGlobals = HasAppGlobals();
  if (!hadGlobals)
    CreateAppGlobals();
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
    TKScriptedResponder inner({B::Yes});
    TKMessageResponderGuard innerGuard(&inner);
    EXPECT_EQ(MessageResponder(), &inner);
  }
  EXPECT_EQ(MessageResponder(), &outer);
}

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

TEST(KnMessageDlg, DialogShowsPlainTextAndTheAskedButtons)
{
  const TKTestLanguageScope language;
  const QString msg = QStringLiteral("<b>Save</b> changes to \"dam.geo\"?");
  TKMessageDialog dialog({msg, TKMsgDlgType::Confirmation, B::Cancel | B::Yes | B::No, 0});
  const QRect screen(0, 0, 1024, 768);
  dialog.FitToScreen(screen);
  EXPECT_FALSE(dialog.IsScrolling());
  EXPECT_LT(dialog.height(), screen.height() - 100);
  EXPECT_EQ(dialog.Text(), msg);
  int textLabels = 0;
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (label->text() == msg)
    {
      ++textLabels;
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
  EXPECT_EQ(textLabels, 1);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Confirm"));

  // Shown in the fixed order Yes, No, Cancel; Yes is the default.
  ASSERT_NE(dialog.Button(B::Yes), nullptr);
  EXPECT_EQ(dialog.Button(B::Yes)->text(), QStringLiteral("&Yes"));
  EXPECT_TRUE(dialog.Button(B::Yes)->isDefault());
  EXPECT_LT(dialog.Button(B::Yes)->x(), dialog.Button(B::No)->x());
  EXPECT_LT(dialog.Button(B::No)->x(), dialog.Button(B::Cancel)->x());
  EXPECT_EQ(dialog.Button(B::OK), nullptr);

  dialog.Button(B::No)->click();
  EXPECT_EQ(dialog.Result(), B::No);

  // Captions follow the interface language.
  InterfaceLanguage = LanguageDutch;
  TKMessageDialog dutch({msg, TKMsgDlgType::Confirmation, B::Yes | B::No, 0});
  EXPECT_EQ(dutch.windowTitle(), QStringLiteral("Bevestigen"));
  EXPECT_EQ(dutch.Button(B::Yes)->text(), QStringLiteral("&Ja"));
}

TEST(KnMessageDlg, ClosingWithoutAButtonGivesTheEscapeAnswer)
{
  TKMessageDialog dialog({QStringLiteral("Continue?"), TKMsgDlgType::Warning, B::Yes | B::No, 0});
  EXPECT_EQ(dialog.Result(), B::None);
  dialog.reject();
  EXPECT_EQ(dialog.Result(), B::No);
}

TEST(KnMessageDlg, HelpButtonShowsHelpAndLeavesTheQuestionOpen)
{
  int helpCalls = 0;
  int helpCtx = 0;
  QString keyword;
  SetMessageHelpHandler([&](int ctx, const QString& key) {
    ++helpCalls;
    helpCtx = ctx;
    keyword = key;
  });
  TKMessageDialog dialog({QStringLiteral("Bad value: 12"), TKMsgDlgType::Error, B::OK | B::Help, 77});
  ASSERT_NE(dialog.Button(B::Help), nullptr);
  dialog.Button(B::Help)->click();
  SetMessageHelpHandler({});
  EXPECT_EQ(helpCalls, 1);
  EXPECT_EQ(helpCtx, 77);
  EXPECT_EQ(keyword, QStringLiteral("Badvalue"));
  EXPECT_EQ(dialog.Result(), B::None);
}

TEST(KnMessageDlg, TallMessageScrollsInsideTheScreen)
{
  QStringList lines;
  for (int i = 1; i <= 400; ++i)
    lines.append(QStringLiteral("Line %1 of a long report").arg(i));
  TKMessageDialog dialog({lines.join(u'\n'), TKMsgDlgType::Error, B::OK, 0});
  const QRect screen(0, 0, 800, 600);
  dialog.FitToScreen(screen);
  EXPECT_TRUE(dialog.IsScrolling());
  EXPECT_EQ(dialog.height(), screen.height() - 100);
  EXPECT_LE(dialog.width(), screen.width());
  dialog.show();
  EXPECT_EQ(dialog.height(), screen.height() - 100);
  EXPECT_TRUE(dialog.ScrollArea()->verticalScrollBar()->isVisible());
  EXPECT_GT(dialog.ScrollArea()->verticalScrollBar()->maximum(), 0);
  EXPECT_TRUE(dialog.Button(B::OK)->isVisible());
  dialog.hide();

  // A line that cannot wrap scrolls sideways; the dialog and its buttons stay on screen.
  struct Case
  {
    QString msg;
    int height; // 0: below the screen height minus 100
  };
  const QString longWord = QStringLiteral("/data/") + QString(3000, u'x');
  const Case cases[] = {{longWord + u'\n' + lines.join(u'\n'), screen.height() - 100},
                        {QStringLiteral("Cannot write ") + longWord, 0}};
  for (const Case& c : cases)
  {
    TKMessageDialog wide({c.msg, TKMsgDlgType::Custom, B::OK, 0});
    wide.FitToScreen(screen);
    EXPECT_TRUE(wide.IsScrolling());
    EXPECT_EQ(wide.width(), screen.width());
    if (c.height)
    {
      EXPECT_EQ(wide.height(), c.height);
    }
    else
    {
      EXPECT_LT(wide.height(), screen.height() - 100);
    }
    wide.show();
    EXPECT_TRUE(wide.ScrollArea()->horizontalScrollBar()->isVisible());
    const QPushButton* ok = wide.Button(B::OK);
    EXPECT_LE(ok->mapTo(&wide, QPoint(ok->width(), ok->height())).x(), wide.width());
    EXPECT_LE(ok->mapTo(&wide, QPoint(ok->width(), ok->height())).y(), wide.height());
    wide.hide();
  }
}

TEST(KnMessageDlg, CenteredOnTheMainWindow)
{
  QWidget mainWindow;
  mainWindow.setGeometry(50, 60, 600, 400);
  mainWindow.show();
  SetApplicationMainWindow(&mainWindow);
  EXPECT_EQ(ApplicationMainWindow(), &mainWindow);
  TKMessageDialog dialog({QStringLiteral("Saved."), TKMsgDlgType::Information, B::OK, 0}, &mainWindow);
  dialog.FitToScreen(QGuiApplication::primaryScreen()->geometry());
  CenterWindowOnWindow(ApplicationMainWindow(), &dialog);
  const QRect frame = mainWindow.frameGeometry();
  EXPECT_EQ(dialog.x(), frame.left() + (frame.width() - dialog.width()) / 2);
  EXPECT_EQ(dialog.y(), frame.top() + (frame.height() - dialog.height()) / 2);
  SetApplicationMainWindow(nullptr);
}
