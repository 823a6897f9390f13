/*
 * Tests the windows that show text: the plain view, the project's report, dump and input windows,
 * the license agreement and the program status. Most tests write a small file to a temporary
 * folder, load it into a view and read back the lines. No user is needed: a scripted runner or
 * responder, put in place by a guard, answers dialogs and messages, and the test then checks what
 * was asked. Scripts are filled before the action that uses them. Tests that need the
 * application's globals create them first and free them again themselves.
 */
#include "KnApplication.h"
#include "KnDumpFileForm.h"
#include "KnEulaForm.h"
#include "KnGlobals.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnPrintReport.h"
#include "KnPrintTarget.h"
#include "KnProgramStatusTextView.h"
#include "KnProjectSettings.h"
#include "KnRegistryTestScope.h"
#include "KnReportForm.h"
#include "KnTextView.h"
#include "KnViewInputFileForm.h"
#include "KnWidgetTestUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Creates the form through TKForm::CreateForm without an owner, so the returned pointer is what
// deletes it.
template <class T>
std::unique_ptr<T> MakeView()
{
  return std::unique_ptr<T>(TKForm::CreateForm<T>());
}

// Gives each test its own temporary folder, removed with the fixture. Views made in a test body
// are gone before that.
class TextView : public testing::Test
{
protected:
  TKTestLanguageScope English;
  QString File(const char* name, const QByteArray& content)
  {
    const QString path = Dir.filePath(QLatin1String(name));
    WriteTestFile(path, content);
    return path;
  }

  QTemporaryDir Dir;
};
} // namespace

// LoadTextFile leaves text and file name alone when it fails, whether it replaces or appends.
// LoadFile empties the window before it tries, so the same missing file leaves nothing on screen.
TEST_F(TextView, AMissingFileLoadsNothingAndChangesNothing)
{
  auto view = MakeView<TKTextView>();
  const QString first = File("first.txt", "kept\r\n");
  ASSERT_TRUE(view->LoadFile(first));
  EXPECT_FALSE(view->LoadTextFile(Dir.filePath(QStringLiteral("none.txt")), false));
  EXPECT_FALSE(view->LoadTextFile(Dir.path(), true)); // a folder is no file either
  EXPECT_EQ(view->RichEditLines(), QStringList{QStringLiteral("kept")});
  EXPECT_EQ(view->FileName, first);
  // Loading clears first: the window stays empty.
  EXPECT_FALSE(view->LoadFile(Dir.filePath(QStringLiteral("none.txt"))));
  EXPECT_TRUE(view->RichEditLines().isEmpty());
}

TEST_F(TextView, AppendAddsTheLinesOfTheSecondFile)
{
  auto view = MakeView<TKTextView>();
  ASSERT_TRUE(view->LoadFile(File("a.txt", "one\r\ntwo\r\n")));
  // Moves the cursor away from the start, so that position 0 below is the work of the load and not
  // where it already was.
  view->RichEdit()->moveCursor(QTextCursor::End);
  // The line break that ends the first file does not leave an empty line before "three", and CR LF
  // and bare LF files may be mixed.
  ASSERT_TRUE(view->LoadTextFile(File("b.txt", "three\nfour"), true));
  EXPECT_EQ(view->RichEditLines(), (QStringList{"one", "two", "three", "four"}));
  EXPECT_EQ(view->RichEdit()->textCursor().position(), 0);
  // Text that was loaded does not count as edited by the user.
  EXPECT_FALSE(view->RichEdit()->document()->isModified());
  EXPECT_TRUE(view->RichEdit()->isReadOnly());
}

TEST_F(TextView, RichTextIsShownFormattedAndPlainTextAsItIs)
{
  auto view = MakeView<TKTextView>();
  ASSERT_TRUE(view->LoadFile(File("a.rtf", "{\\rtf1 {\\b Bold} text\\par next}")));
  EXPECT_EQ(view->RichEditLines(), (QStringList{"Bold text", "next"}));
  // The space before the brace means the text does not open with the rich text mark; the codes are
  // then shown as ordinary characters.
  ASSERT_TRUE(view->LoadFile(File("b.txt", " {\\rtf1 not rich}")));
  EXPECT_EQ(view->RichEditLines(), QStringList{QStringLiteral(" {\\rtf1 not rich}")});
}

TEST_F(TextView, WithWordWrapTheLinesAreThoseOnScreen)
{
  auto view = MakeView<TKTextView>();
  // Narrow enough that the 300 characters of the first line cannot fit on one row.
  view->resize(300, 300);
  ASSERT_TRUE(view->LoadFile(File("long.txt", QByteArray("word ").repeated(60) + "\r\nshort\r\n")));
  EXPECT_EQ(view->RichEditLines().size(), 2);
  view->SetWordWrap(true);
  // The rows depend on the real width of the window, so it has to be on screen before they are
  // read.
  ActivateForTest(view.get());
  const QStringList wrapped = view->RichEditLines();
  // A lower bound, since the number of rows varies with the font.
  EXPECT_GT(wrapped.size(), 3);
  EXPECT_EQ(wrapped.last(), QStringLiteral("short"));
  // Joined without a separator, so the count is right even if a row ended inside a word: nothing
  // is lost or doubled by wrapping.
  EXPECT_EQ(wrapped.join(QString()).count(QStringLiteral("word")), 60);
}

TEST_F(TextView, ExportWritesEveryLineWithCrLf)
{
  auto view = MakeView<TKTextView>();
  ASSERT_TRUE(view->LoadFile(File("a.txt", "one\ntwo")));
  const QString target = Dir.filePath(QStringLiteral("out.txt"));
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  runner.AddFileAnswer({target});
  view->ExportActionExecute(nullptr);
  // The source has a bare LF and no final line break; in the export both lines end with CR LF.
  EXPECT_EQ(ReadTestFile(target), QByteArray("one\r\ntwo\r\n"));
  ASSERT_EQ(runner.Prompts().size(), 1u);
  EXPECT_EQ(runner.Prompts()[0].Kind, TKFilePromptKind::Save);
  EXPECT_EQ(runner.Prompts()[0].DefaultSuffix, QStringLiteral("txt"));
  EXPECT_TRUE(runner.Prompts()[0].ConfirmOverwrite);
  EXPECT_EQ(runner.Prompts()[0].Caption, QStringLiteral("Save Text As"));
}

TEST_F(TextView, AFailedExportSaysSoAndLeavesTheOldFileWhole)
{
  auto view = MakeView<TKTextView>();
  ASSERT_TRUE(view->LoadFile(File("a.txt", "new text")));
  // A name as long as a folder entry may be: the temporary file beside it cannot be made.
  const QString target = Dir.filePath(QString(251, u'x') + QStringLiteral(".txt"));
  // The name is 251 + 4 = 255 characters, the usual limit for one folder entry. This file itself
  // can still be written, but a longer name beside it cannot.
  WriteTestFile(target, "old text");
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  runner.AddFileAnswer({target});
  TKScriptedResponder responder;
  TKMessageResponderGuard answers(&responder);
  view->ExportActionExecute(nullptr);
  ASSERT_EQ(responder.Requests().size(), 1u);
  EXPECT_EQ(responder.Requests()[0].Msg, QStringLiteral("OutputFile Write Error"));
  EXPECT_EQ(responder.Requests()[0].DlgType, TKMsgDlgType::Error);
  // The failure comes before the target is touched, so its earlier content survives.
  EXPECT_EQ(ReadTestFile(target), QByteArray("old text"));
}

TEST_F(TextView, ExportProposesTheInputFileWithoutItsExtension)
{
  TKTestRegistryScope registry;
  CreateAppGlobals();
  AppGlobals().SetInputFileName(QStringLiteral("/p/site.abc"));
  auto view = MakeView<TKTextView>();
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  // No file answer was queued, so the prompt is taken as cancelled; the proposal it was given is
  // still recorded.
  view->ExportActionExecute(nullptr); // cancelled
  // Freed before the checks, because a failing ASSERT leaves the test at once and would keep the
  // globals alive for the next one.
  FreeAppGlobals();
  ASSERT_EQ(runner.Prompts().size(), 1u);
  // The proposal is the full path minus its extension: /p/site.abc gives /p/site.
  EXPECT_EQ(runner.Prompts()[0].Directory, QStringLiteral("/p/site"));
}

TEST_F(TextView, CopyToClipboardTakesTheWholeTextAndLeavesNoSelection)
{
  auto view = MakeView<TKTextView>();
  ASSERT_TRUE(view->LoadFile(File("a.txt", "one\ntwo")));
  view->ExportClipboardActionExecute(nullptr);
  // The clipboard gets a bare LF between lines, unlike the exported file. Any selection used for
  // copying has to be dropped afterwards.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
  EXPECT_FALSE(view->RichEdit()->textCursor().hasSelection());
}

TEST_F(TextView, ThePopupOfAReadOnlyViewShowsOnlyCopy)
{
  auto view = MakeView<TKTextView>();
  ASSERT_TRUE(view->LoadFile(File("a.txt", "some text")));
  // Finds the menu items by object name, so renaming one in the form breaks this test.
  auto item = [&](const char* name) { return view->PopupMenu()->findChild<QAction*>(QLatin1String(name)); };
  view->PopupMenuPopup();
  EXPECT_FALSE(item("CutItem")->isVisible());
  EXPECT_FALSE(item("PasteItem")->isVisible());
  EXPECT_TRUE(item("CopyItem")->isVisible());
  EXPECT_FALSE(item("CopyItem")->isEnabled());
  view->RichEdit()->selectAll();
  // The items are brought up to date when the menu pops up, so it has to run again after the
  // selection changes.
  view->PopupMenuPopup();
  EXPECT_TRUE(item("CopyItem")->isEnabled());
}

TEST_F(TextView, MdiChildrenShowTheProjectFilesAndGoWithTheirSubWindow)
{
  TKTestRegistryScope registry;
  CreateAppGlobals();
  // The extension is in capitals on purpose; the report and dump names are still formed from
  // "site" with .abo and .abd.
  const QString input = File("site.ABC", "input line\r\n");
  File("site.abo", "report line\r\n");
  AppGlobals().SetInputFileName(input);
  QMdiArea area;
  area.resize(500, 400);
  // The area must be on screen first, so that its viewport has the size the sub-window is compared
  // with.
  ActivateForTest(&area);
  auto* report = TKForm::CreateForm<TKReportForm>();
  QMdiSubWindow* window = TKTextView::AddToMdiArea(area, report);
  window->show();
  // Turns null when the form is deleted, which makes the deletion visible without touching a dead
  // pointer.
  QPointer<TKReportForm> watched(report);
  auto* dump = TKForm::CreateForm<TKDumpFileForm>();
  TKTextView::AddToMdiArea(area, dump)->show();
  auto* inputView = TKForm::CreateForm<TKViewInputFileForm>();
  TKTextView::AddToMdiArea(area, inputView)->show();
  // The windows have read their files by now, so the checks below no longer need the globals.
  FreeAppGlobals();

  EXPECT_EQ(inputView->windowTitle(), QStringLiteral("Input File"));
  EXPECT_EQ(inputView->RichEditLines(), QStringList{QStringLiteral("input line")});
  EXPECT_EQ(inputView->HelpContext(), 190);

  EXPECT_EQ(report->windowTitle(), QStringLiteral("Report"));
  EXPECT_EQ(report->RichEditLines(), QStringList{QStringLiteral("report line")});
  EXPECT_EQ(window->size(), area.viewport()->size());
  EXPECT_EQ(dump->windowTitle(), QStringLiteral("Dump File"));
  EXPECT_TRUE(dump->RichEditLines().isEmpty()); // site.abd does not exist
  window->close();
  // Closing deletes the window through a deferred event. No event loop runs here, so that event
  // has to be delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
}

// --- The agreement --------------------------------------------------------------------------------

TEST(EulaForm, TheAgreementIsLookedForInTheProgramTheCommonAndTheGrandparentFolder)
{
  QTemporaryDir tree;
  // The grandparent of a/b/prog is a, where the last of the three places is looked for.
  const QString program = tree.filePath(QStringLiteral("a/b/prog"));
  const QString common = tree.filePath(QStringLiteral("common"));
  const QString above = tree.filePath(QStringLiteral("a"));
  QDir().mkpath(program);
  QDir().mkpath(common);
  auto place = [](const QString& folder) { WriteTestFile(folder + QStringLiteral("/EulaVarnholt.rtf"), "{\\rtf1 x}"); };
  auto remove = [](const QString& folder) { QFile::remove(folder + QStringLiteral("/EulaVarnholt.rtf")); };

  EXPECT_TRUE(TTKEulaForm::FindEulaFile(program, common).isEmpty());
  // Files are placed from the lowest priority to the highest, so each new one has to win over
  // those already there.
  place(above);
  // Cleaned before comparing, since the path found may still hold steps such as "..".
  EXPECT_EQ(QDir::cleanPath(TTKEulaForm::FindEulaFile(program, common)), above + QStringLiteral("/EulaVarnholt.rtf"));
  EXPECT_EQ(QDir::cleanPath(TTKEulaForm::FindEulaFile(program, QString())), above + QStringLiteral("/EulaVarnholt.rtf"));
  place(common);
  EXPECT_EQ(QDir::cleanPath(TTKEulaForm::FindEulaFile(program, common)), common + QStringLiteral("/EulaVarnholt.rtf"));
  place(program);
  EXPECT_EQ(QDir::cleanPath(TTKEulaForm::FindEulaFile(program, common)), program + QStringLiteral("/EulaVarnholt.rtf"));
  remove(program);
  remove(common);
  remove(above);
  // An unknown common files folder is skipped: never the root of the file system.
  EXPECT_TRUE(TTKEulaForm::FindEulaFile(program, QString()).isEmpty());
}

TEST(EulaForm, TheShippedAgreementShowsAndOkWaitsForTheTick)
{
  TKTestLanguageScope english;
  auto form = MakeView<TTKEulaForm>();
  form->SetEulaFileName(QStringLiteral(LITHOVA_RUNTIME_DATA_DIR "/EulaVarnholt.rtf"));
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  // Runs while the dialog is open, as a user would act on it.
  runner.AddStep([&](QDialog&) {
    EXPECT_FALSE(form->OkButton()->isEnabled());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("End User License Agreement"));
    // Joined with spaces, so the phrase is found even when it is spread over two lines.
    EXPECT_TRUE(form->RichEditLines().join(u' ').contains(QLatin1String("Limitation of liability")));
    form->AcceptCheckBox()->click();
    EXPECT_TRUE(form->OkButton()->isEnabled());
    // A second click takes the tick away, and the button has to follow it back.
    form->AcceptCheckBox()->click();
    EXPECT_FALSE(form->OkButton()->isEnabled());
    form->AcceptCheckBox()->click();
    form->OkButton()->click();
  });
  EXPECT_EQ(ModalRunner().RunDialog(*form), QDialog::Accepted);
}

TEST(EulaForm, AnEmptyAgreementClosesWithCancel)
{
  TKTestLanguageScope english;
  QTemporaryDir dir;
  const QString empty = dir.filePath(QStringLiteral("EulaVarnholt.rtf"));
  WriteTestFile(empty, "");
  auto form = MakeView<TTKEulaForm>();
  form->SetEulaFileName(empty);
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  // A step that does nothing and should stay unused: if it ran, the dialog would have been waiting
  // for the user.
  runner.AddStep([](QDialog&) {});
  EXPECT_EQ(ModalRunner().RunDialog(*form), QDialog::Rejected);
  EXPECT_EQ(runner.RemainingSteps(), 1); // closed before anyone acted
}

TEST(EulaForm, AMissingAgreementTellsWhyAndEndsTheProgram)
{
  TKTestLanguageScope english;
  auto form = MakeView<TTKEulaForm>();
  form->SetEulaFileName(QString());
  TKScriptedResponder responder;
  TKMessageResponderGuard answers(&responder);
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  ModalRunner().RunDialog(*form);
  // The flag belongs to the application that all tests share, so it is read and reset before any
  // check can end the test.
  const bool terminated = Application()->Terminated();
  Application()->ResetTerminated();
  EXPECT_TRUE(terminated);
  ASSERT_EQ(responder.Requests().size(), 1u);
  EXPECT_EQ(responder.Requests()[0].Msg,
            QStringLiteral("This program is not installed correctly.\nCould not find end users license agreement "
                           "(\"EulaVarnholt.rtf\").\nProgram will be aborted."));
  EXPECT_EQ(responder.Requests()[0].DlgType, TKMsgDlgType::Information);
}

TEST(EulaForm, PrintDisablesTheAgreementWhileItPrints)
{
  TKTestLanguageScope english;
  CreateGlobalPrintReport();
  CreateGlobalProjectSettings();
  // Notes whether the form is disabled at the moment printing begins, then passes the call on so
  // that the title and pages are still recorded.
  struct TKWatchingTarget : TKImagePrintTarget
  {
    QWidget* Form = nullptr;
    bool DisabledAtBegin = false;
    void BeginDoc(const QString& title) override
    {
      DisabledAtBegin = !Form->isEnabled();
      TKImagePrintTarget::BeginDoc(title);
    }
  } target;
  // The report gets a plain pointer to a local object, so it is set back to null below, before
  // that object goes out of scope.
  GlobalPrintReport().SetTarget(&target);
  auto form = MakeView<TTKEulaForm>();
  target.Form = form.get();
  form->SetEulaFileName(QStringLiteral(LITHOVA_RUNTIME_DATA_DIR "/EulaVarnholt.rtf"));
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  // A second runner for the print dialog, which opens while the first one is still busy with the
  // agreement.
  TKScriptedModalRunner printDialogRunner;
  printDialogRunner.AddResult(QDialog::Accepted);
  runner.AddStep([&](QDialog&) {
    // In force during this step alone; when it ends, the first runner answers dialogs again.
    TKModalRunnerGuard printGuard(&printDialogRunner);
    form->PrintButton()->click();
  });
  ModalRunner().RunDialog(*form);
  GlobalPrintReport().SetTarget(nullptr);
  // Pages and margin are copied before the globals are freed, so the checks can come after the
  // clean-up.
  const int pages = int(target.Pages().size());
  const int margin = GlobalPrintReport().LeftMargin();
  FreeGlobalProjectSettings();
  FreeGlobalPrintReport();

  EXPECT_EQ(printDialogRunner.DialogsRun(), QStringList{QStringLiteral("PrintDialog")});
  EXPECT_TRUE(target.DisabledAtBegin);
  // The form is disabled just while it prints and can be used again afterwards.
  EXPECT_TRUE(form->isEnabled());
  EXPECT_TRUE(target.Ended());
  EXPECT_GE(pages, 1);
  EXPECT_EQ(margin, TKPrintReport::MmToPixels(30, 96)); // the reports' portrait margin
  EXPECT_EQ(target.DocTitle(), form->FileName);
}

TEST(ProgramStatusTextView, AnEmptyStatusFileClosesTheWindowByItself)
{
  QTemporaryDir dir;
  auto view = MakeView<TKProgramStatusTextView>();
  view->StatusFileName = dir.filePath(QStringLiteral("Status.rtf"));
  WriteTestFile(view->StatusFileName, "");
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  // An unused step again: it must still be waiting after the empty file has closed the window.
  runner.AddStep([](QDialog&) {});
  ModalRunner().RunDialog(*view);
  EXPECT_EQ(runner.RemainingSteps(), 1); // closed before anyone acted
  EXPECT_EQ(view->windowTitle(), QStringLiteral("Program Info"));
}

TEST_F(TextView, AWindowOfItsOwnTakesTheSizeOfTheOwnersMdiAreaOnlyWhenItIsShown)
{
  for (const bool areaShown : {true, false})
  {
    SCOPED_TRACE(areaShown ? "area shown" : "area hidden");
    QMainWindow owner;
    auto* area = new QMdiArea(&owner);
    owner.setCentralWidget(area);
    owner.resize(900, 700);
    owner.show();
    // Hidden after the owner is shown, so the area exists and has a size in both rounds and just
    // its visibility differs.
    area->setVisible(areaShown);
    // Declared after its owner and so destroyed first, which keeps the two from both deleting it.
    std::unique_ptr<TKTextView> view(TKForm::CreateForm<TKTextView>(&owner));
    // Taken before the window is shown, because showing it is what may change its size.
    const QSize own = view->size();
    view->show();
    EXPECT_EQ(view->size(), areaShown ? area->viewport()->size() : own);
  }
}
