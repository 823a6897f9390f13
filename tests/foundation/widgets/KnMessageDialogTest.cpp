/*
 * Exercises the message dialog without running it modally: a test builds a request, fits the
 * dialog to a screen rectangle, and then reads its geometry, text, buttons and result. Answers are
 * given by clicking a button or rejecting the dialog from code. Some tests also change
 * process-wide state, such as the help handler, the main window or the message presenter, and end
 * by putting it back to empty.
 */
#include "KnTestUtils.h"
#include "KnGlobalConstants.h"
#include "KnMessageDialog.h"
#include "KnFoundationWidgetsStartup.h"
#include "KnStartup.h"
#include "KnWinPrinter.h"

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
} // namespace

TEST(KnMessageDialog, DialogShowsPlainTextAndTheAskedButtons)
{
  const TKTestLanguageScope language;
  // The markup is there on purpose. A QLabel left on its automatic format would render the tags as
  // bold text; as plain text they stay readable and the message is shown literally.
  const QString msg = QStringLiteral("<b>Save</b> changes to \"dam.geo\"?");
  TKMessageDialog dialog({msg, TKMsgDlgType::Confirmation, B::Cancel | B::Yes | B::No, 0});
  // An assumed screen makes the size limits independent of the real display. Here the height limit
  // is 768 - 100 = 668.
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

TEST(KnMessageDialog, ClosingWithoutAButtonGivesTheEscapeAnswer)
{
  // There is no Cancel button in this set, so rejecting the dialog has to fall back on No. Until
  // then the result is None.
  TKMessageDialog dialog({QStringLiteral("Continue?"), TKMsgDlgType::Warning, B::Yes | B::No, 0});
  EXPECT_EQ(dialog.Result(), B::None);
  dialog.reject();
  EXPECT_EQ(dialog.Result(), B::No);
}

TEST(KnMessageDialog, HelpButtonShowsHelpAndLeavesTheQuestionOpen)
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
  // The handler captures local variables by reference, so it is taken out before they go out of
  // scope.
  SetMessageHelpHandler({});
  EXPECT_EQ(helpCalls, 1);
  EXPECT_EQ(helpCtx, 77);
  // The keyword is made from the message by keeping its letters: "Bad value: 12" loses the blanks,
  // the colon and the digits.
  EXPECT_EQ(keyword, QStringLiteral("Badvalue"));
  EXPECT_EQ(dialog.Result(), B::None);
}

TEST(KnMessageDialog, TallMessageScrollsInsideTheScreen)
{
  // 400 lines are far taller than the limit of 600 - 100 = 500 used below, so the text must scroll
  // while the button stays visible.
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
  // Showing a window runs its layout again, which must not undo the fitted height.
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
  // Both cases need the full 800 of width. The first also has the 400 lines and reaches the height
  // limit of 500, while the second is a single line and must stay lower.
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
    // The point (width, height) lies just past the button's last pixel, so being equal to the
    // dialog's size still means the button is fully inside.
    EXPECT_LE(ok->mapTo(&wide, QPoint(ok->width(), ok->height())).x(), wide.width());
    EXPECT_LE(ok->mapTo(&wide, QPoint(ok->width(), ok->height())).y(), wide.height());
    wide.hide();
  }
}

TEST(KnMessageDialog, CenteredOnTheMainWindow)
{
  QWidget mainWindow;
  mainWindow.setGeometry(50, 60, 600, 400);
  mainWindow.show();
  SetApplicationMainWindow(&mainWindow);
  EXPECT_EQ(ApplicationMainWindow(), &mainWindow);
  TKMessageDialog dialog({QStringLiteral("Saved."), TKMsgDlgType::Information, B::OK, 0}, &mainWindow);
  dialog.FitToScreen(QGuiApplication::primaryScreen()->geometry());
  CenterWindowOnWindow(ApplicationMainWindow(), &dialog);
  // The dialog's frame, as the window manager will draw it, is centred on the main window's.
  const QRect frame = mainWindow.frameGeometry();
  // The dialog has not been shown yet, so its own frame is not known from its geometry. The
  // margins are added to its size instead, and x() and y() of a top-level window refer to the
  // outer frame.
  const QSize outer = dialog.size().grownBy(WindowFrameMargins(&dialog));
  EXPECT_EQ(dialog.x(), frame.left() + (frame.width() - outer.width()) / 2);
  EXPECT_EQ(dialog.y(), frame.top() + (frame.height() - outer.height()) / 2);
  // The main window is a local object held by a global pointer, so the pointer is cleared before
  // the object is destroyed.
  SetApplicationMainWindow(nullptr);
}

TEST(KnMessageDialog, StartUpStepInstallsThePresenterAndRemovesIt)
{
  ASSERT_EQ(MessagePresenter(), nullptr);
  {
    // The inner block ends the life of the sequence, and that is what removes the presenter and
    // the printer source again.
    TKStartupSequence sequence;
    AddFoundationWidgetsStartup(sequence);
    sequence.Initialize();
    EXPECT_NE(dynamic_cast<TKMessageDialogPresenter*>(MessagePresenter()), nullptr);
    EXPECT_TRUE(InstalledPrinterSource().PrinterNames);
  }
  EXPECT_EQ(MessagePresenter(), nullptr);
  EXPECT_FALSE(InstalledPrinterSource().PrinterNames);
}

TEST(KnMessageDialog, EveryKindOfLineBreakBreaksTheShownText)
{
  const TKTestLanguageScope language;
  // A CR LF pair counts as one break, but two CRs count as two. Replacing single CRs before the
  // pairs would turn "\r\n" into a double break.
  const struct
  {
    const char* Msg;
    const char* Shown;
  } cases[] = {
    {"Folder /a/ cannot be used.\rPlease save it elsewhere.", "Folder /a/ cannot be used.\nPlease save it elsewhere."},
    {"First.\r\rSecond.", "First.\n\nSecond."},
    {"First.\r\nSecond.", "First.\nSecond."},
    {"First.\nSecond.", "First.\nSecond."},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Msg);
    TKMessageDialog dialog({QString::fromLatin1(c.Msg), TKMsgDlgType::Error, B::OK, 0});
    EXPECT_EQ(dialog.Text(), QString::fromLatin1(c.Shown));
  }
}
