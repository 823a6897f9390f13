// The project window's output, page set-up, properties and report commands, with recording
// sub-windows, a fake report, a test printer and scripted dialogs.

#include "KnA4TestPrinter.h"
#include "KnFakeReport.h"
#include "KnFormatSettings.h"
#include "KnFrameForm.h"
#include "KnGlobals.h"
#include "KnGraphForm.h"
#include "KnGraphSettings.h"
#include "KnHelpFile.h"
#include "KnIniFile.h"
#include "KnMainForm.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnPageSetup.h"
#include "KnPrinter.h"
#include "KnProgramSettings.h"
#include "KnProjectSettings.h"
#include "KnProjectSettingsPagedDlg.h"
#include "KnMainFormTestScope.h"
#include "KnRegistryTestScope.h"
#include "KnReportOptionsDlg.h"
#include "KnReportParameters.h"
#include "KnReportSelectionDlg.h"
#include "KnReportSettings.h"
#include "KnTextView.h"
#include "KnUIFrameCtrl.h"
#include "KnUIGraphCtrl.h"
#include "KnVersionInfo.h"
#include "NumEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// A frame window that records the outputs asked of it instead of making them.
class TRecordingFrameForm : public TKFrameForm
{
public:
  QStringList Calls;
  // The mark and the two callback flags are read inside the output call, so they show what the
  // main window had set up by the time it asked for the output, not what is left afterwards.
  TKFrameOutputMark MarkSeen = TKFrameOutputMark::None;
  bool HadPageSetupCallback = false;
  bool HadPrintPreviewCallback = false;
  int ProjectTextsSet = 0;

  void PreviewActionExecute() override
  {
    Calls << QStringLiteral("preview");
    MarkSeen = OutputMark();
    HadPageSetupCallback = bool(PageSetupCallback());
  }
  void PrintActionExecute() override
  {
    Calls << QStringLiteral("print");
    MarkSeen = OutputMark();
    HadPrintPreviewCallback = bool(PrintPreviewCallback());
  }
  void ExportClipboardActionExecute() override { Calls << QStringLiteral("clipboard"); }
  void ExportWMFActionExecute() override { Calls << QStringLiteral("wmf"); }
  // Unlike the output overrides, this one still calls the base class, so the window's texts are
  // really refreshed as well as counted.
  void SetProjectTexts() override
  {
    ++ProjectTextsSet;
    TKFrameForm::SetProjectTexts();
  }
};

// Records the three outputs of a text window. It has no preview entry, so a preview asked of it
// can only show up as nothing added to Calls.
class TRecordingTextView : public TKTextView
{
public:
  QStringList Calls;
  void PrintActionExecute(QObject*) override { Calls << QStringLiteral("print"); }
  void ExportActionExecute(QObject*) override { Calls << QStringLiteral("export"); }
  void ExportClipboardActionExecute(QObject*) override { Calls << QStringLiteral("clipboard"); }
};

// Fixture that shows a real main window for each test, while printing goes to an image target,
// messages to a scripted responder and modal dialogs to scripted steps. A test usually opens a
// project, adds a child window, queues the dialog steps and then triggers a command.
class MainFormOutput : public testing::Test
{
protected:
  void SetUp() override
  {
    // The global report settings and parameters and the print target are put in place before the
    // main window is created, and TearDown takes them away in the opposite order.
    CreateGlobalReportSettings();
    CreateGlobalReportParameters();
    FPreviousTarget = SetProgramPrintTarget(&Target);
    Form.reset(TKForm::CreateForm<TKMainForm>());
    // These tests are about the commands, not the agreement shown after start-up.
    GlobalProgramSettings().SetEulaAccepted(true);
    // The target and the unit are fixed here because the page set-up test compares margin texts
    // such as "11.0mm", which must not depend on the machine's printer or locale.
    Form->PageSetupDialog().SetPrintTarget(&Target);
    Form->PageSetupDialog().SetMeasurements(TPSMeasurements::pmMillimeters);
    Form->resize(900, 700);
    Form->show();
    // Lets the events posted by showing the window run now, so that they don't fall into the
    // middle of a test.
    QApplication::processEvents();
  }
  void TearDown() override
  {
    // The window goes first, while the print target and the global report objects it was created
    // with still exist.
    Form.reset();
    SetProgramPrintTarget(FPreviousTarget);
    FreeGlobalReportParameters();
    FreeGlobalReportSettings();
  }

  // Puts the child in an MDI sub-window, which takes it over as its Qt child, so the pointer
  // returned is for use only and must not be deleted by the test. The type is kept, so that a test
  // can read the recorder's own fields.
  template <class T>
  T* AddChild(T* child)
  {
    QMdiSubWindow* sub = Form->MdiArea()->addSubWindow(child);
    sub->show();
    Form->MdiArea()->setActiveSubWindow(sub);
    // The menus are updated by hand, because the tests read the state of the items straight after
    // this call.
    Form->UpdateMenus();
    return child;
  }
  bool Enabled(const char* name) const { return Form->Item(name)->isEnabled(); }
  bool Visible(const char* name) const { return Form->Item(name)->isVisible(); }
  // Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper; the
  // calling test goes on.
  void OpenUntitledProject()
  {
    ASSERT_TRUE(Form->NewProject());
    Form->UpdateMenus();
  }
  // Sets the plots page only, with the margins in the order left, right, top, bottom, the same
  // order as MarginEdit(0) to MarginEdit(3). Orientation 0 is portrait and 1 is landscape.
  void SetPlotPage(int orientation, double left, double right, double top, double bottom, int axes)
  {
    TKProjectSettings& settings = GlobalProjectSettings();
    settings.SetPageOrientation(PageKindPlots, orientation);
    settings.SetPageMarginLeft(PageKindPlots, left);
    settings.SetPageMarginRight(PageKindPlots, right);
    settings.SetPageMarginTop(PageKindPlots, top);
    settings.SetPageMarginBottom(PageKindPlots, bottom);
    settings.SetPagePrintAxes(PageKindPlots, axes);
  }
  // As typed by the user: the box knows it was edited.
  static void Type(QLineEdit* edit, const QString& text)
  {
    edit->setText(text);
    // Has to follow setText, which clears the modified flag of a QLineEdit.
    edit->setModified(true);
  }
  TKPageSetupForm& PageSetupForm() const { return *Form->PageSetupDialog().Form(); }

  // The order of these members matters. Each guard is given the address of an object declared
  // above it, and since members are destroyed from the last to the first, the guard is gone before
  // the object it points to.
  TKMainFormTestScope Scope;
  TKDecimalSeparatorGuard Separator{QLatin1Char('.')};
  TKImagePrintTarget Target{A4TestMetrics()};
  TKPrintTarget* FPreviousTarget = nullptr;
  TKScriptedResponder Responder;
  TKMessageResponderGuard ResponderGuard{&Responder};
  TKScriptedModalRunner Runner;
  TKModalRunnerGuard RunnerGuard{&Runner};
  std::unique_ptr<TKMainForm> Form;
};

// Both the menu items and the tool buttons are listed, since the two must agree on what the active
// window can do.
const char* const WindowOutputItems[] = {"FileCopyActiveWindowToClipboardItem", "FileExportItem",
                                         "FilePrintActiveWindowItem", "FilePreviewActiveWindowItem",
                                         "PrintWindowButton", "PreviewWindowButton"};
} // namespace

// --- Menus ---------------------------------------------------------------------------------------------

TEST_F(MainFormOutput, TheWindowOutputItemsFollowTheActiveWindowsAbilities)
{
  OpenUntitledProject();
  for (const char* name : WindowOutputItems)
    EXPECT_FALSE(Enabled(name)) << name << " without a window";

  // A plain QLabel can be the active sub-window too, so having an active window is not enough: its
  // type decides.
  AddChild(new QLabel(QStringLiteral("not a program window")));
  for (const char* name : WindowOutputItems)
    EXPECT_FALSE(Enabled(name)) << name << " with a foreign window";

  AddChild(TKForm::CreateForm<TRecordingTextView>());
  EXPECT_TRUE(Enabled("FileCopyActiveWindowToClipboardItem"));
  EXPECT_TRUE(Enabled("FileExportItem"));
  EXPECT_TRUE(Enabled("FilePrintActiveWindowItem"));
  EXPECT_TRUE(Enabled("PrintWindowButton"));
  EXPECT_FALSE(Enabled("FilePreviewActiveWindowItem")) << "a text window has no preview";
  EXPECT_FALSE(Enabled("PreviewWindowButton"));

  AddChild(TKForm::CreateForm<TRecordingFrameForm>());
  for (const char* name : WindowOutputItems)
    EXPECT_TRUE(Enabled(name)) << name << " with a frame window";
}

TEST_F(MainFormOutput, ReportItemsShowOnlyWithAReportAndWorkOnlyWithAProject)
{
  const char* const items[] = {"FilePrintReportItem", "FilePrintPreviewReportItem", "FileExportReportItem"};
  Form->UpdateMenus();
  for (const char* name : items)
    EXPECT_FALSE(Visible(name)) << name;
  OpenUntitledProject();
  for (const char* name : items)
    EXPECT_FALSE(Visible(name)) << name << " with a project";

  TKFakeReport report;
  Form->SetReport(&report);
  Form->UpdateMenus();
  for (const char* name : items)
  {
    EXPECT_TRUE(Visible(name)) << name;
    EXPECT_TRUE(Enabled(name)) << name;
  }
  // The report stays set while the project closes. This separates the two conditions: the items
  // are still visible because of the report, but disabled for want of a project.
  ASSERT_TRUE(Form->CloseProject());
  Form->UpdateMenus();
  for (const char* name : items)
  {
    EXPECT_TRUE(Visible(name)) << name;
    EXPECT_FALSE(Enabled(name)) << name << " without a project";
  }
  EXPECT_FALSE(Enabled("FilePageSetupItem"));
  EXPECT_FALSE(Enabled("PropertiesButton"));
}

// --- The active window's outputs ------------------------------------------------------------------------

TEST_F(MainFormOutput, PreviewAndPrintMarkTheFrameWindowAndHandItTheMainWindowsCallbacks)
{
  OpenUntitledProject();
  auto* frame = AddChild(TKForm::CreateForm<TRecordingFrameForm>());
  Form->Item("FilePreviewActiveWindowItem")->trigger();
  EXPECT_EQ(frame->Calls, QStringList{QStringLiteral("preview")});
  EXPECT_EQ(frame->MarkSeen, TKFrameOutputMark::Preview);
  EXPECT_TRUE(frame->HadPageSetupCallback);

  // Cleared before each command, so that the next comparison sees the calls of that command alone.
  frame->Calls.clear();
  Form->Item("PrintWindowButton")->trigger();
  EXPECT_EQ(frame->Calls, QStringList{QStringLiteral("print")});
  EXPECT_EQ(frame->MarkSeen, TKFrameOutputMark::Print);
  ASSERT_TRUE(frame->HadPrintPreviewCallback);
  // The print dialog's preview button previews the window through the main window.
  frame->Calls.clear();
  QPrinter printer;
  QPrintDialog printDialog(&printer);
  // Calls the callback the way a print dialog would, without running the dialog. The window must
  // then record a preview, although it was printing that handed out the callback.
  frame->PrintPreviewCallback()(printDialog, nullptr);
  EXPECT_EQ(frame->Calls, QStringList{QStringLiteral("preview")});

  frame->Calls.clear();
  Form->Item("FileCopyActiveWindowToClipboardItem")->trigger();
  Form->Item("FileExportItem")->trigger();
  // One export item serves both kinds of window: a frame window answers it with its WMF export, a
  // text window with its text export.
  EXPECT_EQ(frame->Calls, (QStringList{QStringLiteral("clipboard"), QStringLiteral("wmf")}));
}

TEST_F(MainFormOutput, ATextWindowCopiesExportsAndPrintsItsText)
{
  OpenUntitledProject();
  auto* text = AddChild(TKForm::CreateForm<TRecordingTextView>());
  // The handlers are called directly, because the preview item is disabled for a text window and
  // triggering it would test nothing. The preview call must leave no entry, so three calls are
  // expected from four commands.
  Form->HandleFileCopyActiveWindowToClipboard();
  Form->HandleFileExport();
  Form->HandleFilePrintActiveWindow();
  Form->HandleFilePreviewActiveWindow();
  EXPECT_EQ(text->Calls, (QStringList{QStringLiteral("clipboard"), QStringLiteral("export"), QStringLiteral("print")}));
}

// --- Page set-up ------------------------------------------------------------------------------------------

TEST_F(MainFormOutput, PageSetupShowsEachMarginOnItsSideAndGivesTheGraphWindowPageKindOne)
{
  OpenUntitledProject();
  TKGraphSettings view;
  auto* graph = TKForm::CreateForm<TKGraphForm>();
  graph->SetViewSettings(&view);
  AddChild(graph);
  // Four different margins, so that a value shown or stored on the wrong side can't go unnoticed.
  // The new values typed below differ from each other and from these for the same reason.
  SetPlotPage(0, 11, 12, 13, 14, 1);
  // Opening the project and setting the page may have raised the flag; cleared here, it can only
  // be raised again by the dialog's OK.
  AppGlobals().SetModified(false);

  // The step is queued before the command is triggered, because the command returns only when its
  // dialog has been closed. The step must therefore end by clicking a button.
  Runner.AddStep([&](QDialog&) {
    TKPageSetupForm& form = PageSetupForm();
    EXPECT_EQ(form.MarginEdit(0)->text(), QStringLiteral("11.0mm"));
    EXPECT_EQ(form.MarginEdit(1)->text(), QStringLiteral("12.0mm"));
    EXPECT_EQ(form.MarginEdit(2)->text(), QStringLiteral("13.0mm"));
    EXPECT_EQ(form.MarginEdit(3)->text(), QStringLiteral("14.0mm"));
    EXPECT_EQ(form.AxesCombo()->currentIndex(), 1);
    EXPECT_EQ(form.AxesCombo()->itemText(0), QStringLiteral("No axes"));
    EXPECT_EQ(form.AxesCombo()->count(), 6);
    form.LandscapeRadio()->setChecked(true);
    Type(form.MarginEdit(0), QStringLiteral("21"));
    Type(form.MarginEdit(1), QStringLiteral("22"));
    Type(form.MarginEdit(2), QStringLiteral("23"));
    Type(form.MarginEdit(3), QStringLiteral("24"));
    form.AxesCombo()->setCurrentIndex(3);
    form.SaveAsDefaultCheck()->setChecked(true);
    form.OkButton()->click();
  });
  Form->Item("FilePageSetupItem")->trigger();
  // The expectations inside a step count for nothing if the step never runs, so the test first
  // makes sure that exactly one dialog was shown.
  ASSERT_EQ(Runner.DialogsRun().size(), 1) << Runner.DialogsRun().join(QLatin1Char(' ')).toStdString();

  const TKProjectSettings& settings = GlobalProjectSettings();
  EXPECT_EQ(settings.PageOrientation(PageKindPlots), 1);
  EXPECT_DOUBLE_EQ(settings.PageMarginLeft(PageKindPlots), 21);
  EXPECT_DOUBLE_EQ(settings.PageMarginRight(PageKindPlots), 22);
  EXPECT_DOUBLE_EQ(settings.PageMarginTop(PageKindPlots), 23);
  EXPECT_DOUBLE_EQ(settings.PageMarginBottom(PageKindPlots), 24);
  EXPECT_EQ(settings.PagePrintAxes(PageKindPlots), 3);
  EXPECT_TRUE(AppGlobals().Modified());
  // Landscape: the frame names the portrait sheet's edges (top -> left, right -> top ...).
  const TUIFrameCtrl& frame = *graph->DrawingFrame();
  EXPECT_EQ(frame.Orientation(), 1);
  // Rims are in tenths of a millimetre. The top margin of 23 mm becomes the left rim, 230; bottom
  // 24 gives right 240, right 22 gives top 220 and left 21 gives bottom 210.
  EXPECT_EQ(frame.RimLeft(), 230);
  EXPECT_EQ(frame.RimRight(), 240);
  EXPECT_EQ(frame.RimTop(), 220);
  EXPECT_EQ(frame.RimBottom(), 210);
  EXPECT_EQ(graph->DrawingArea()->PrintAxes(), 3);
  // The box ticked: the page values became the user's defaults.
  TKProjectSettings defaults;
  defaults.LoadDefaults();
  // Read into a fresh settings object, so the 23 comes from the stored defaults and not from the
  // open project.
  EXPECT_DOUBLE_EQ(defaults.PageMarginTop(PageKindPlots), 23);
}

TEST_F(MainFormOutput, ACancelledPageSetupLeavesTheSettingsAndTheModifiedFlag)
{
  OpenUntitledProject();
  SetPlotPage(1, 11, 12, 13, 14, 2);
  // The reports page gets a margin of its own, to show that cancelling leaves the other page kind
  // alone as well.
  GlobalProjectSettings().SetPageMarginLeft(PageKindReports, 31);
  AppGlobals().SetModified(false);
  Runner.AddStep([&](QDialog&) {
    // Real edits are made before the cancel; without them unchanged settings would prove nothing.
    Type(PageSetupForm().MarginEdit(0), QStringLiteral("40"));
    PageSetupForm().PortraitRadio()->setChecked(true);
    PageSetupForm().CancelButton()->click();
  });
  Form->HandleFilePageSetup();
  const TKProjectSettings& settings = GlobalProjectSettings();
  EXPECT_EQ(settings.PageOrientation(PageKindPlots), 1);
  EXPECT_DOUBLE_EQ(settings.PageMarginLeft(PageKindPlots), 11);
  EXPECT_DOUBLE_EQ(settings.PageMarginLeft(PageKindReports), 31);
  EXPECT_EQ(settings.PagePrintAxes(PageKindPlots), 2);
  EXPECT_FALSE(AppGlobals().Modified());
}

// --- Project properties -----------------------------------------------------------------------------------

TEST_F(MainFormOutput, PropertiesOkMarksTheProjectAndRefreshesLabelsAndTitleBlocks)
{
  OpenUntitledProject();
  auto* frame = AddChild(TKForm::CreateForm<TRecordingFrameForm>());
  // Opening the window may already have set the texts, so the test compares with this count rather
  // than with zero.
  const int textsBefore = frame->ProjectTextsSet;
  AppGlobals().SetModified(false);
  Runner.AddStep([](QDialog& dialog) {
    // A cast to a reference throws when another kind of dialog comes up, so the step can't go on
    // with the wrong one.
    auto& properties = dynamic_cast<TKProjectSettingsPagedDlg&>(dialog);
    properties.ProjectTitle1Edit()->setText(QStringLiteral("Quay wall"));
    properties.OkButton()->click();
  });
  Form->Item("PropertiesButton")->trigger();
  EXPECT_EQ(GlobalProjectSettings().Title1, QStringLiteral("Quay wall"));
  EXPECT_TRUE(AppGlobals().Modified());
  EXPECT_EQ(Form->ProjectLabel1()->text(), QStringLiteral("Quay wall"));
  EXPECT_EQ(frame->ProjectTextsSet, textsBefore + 1);

  AppGlobals().SetModified(false);
  Runner.AddStep([](QDialog& dialog) {
    auto& properties = dynamic_cast<TKProjectSettingsPagedDlg&>(dialog);
    properties.ProjectTitle1Edit()->setText(QStringLiteral("Dyke"));
    properties.CancelButton()->click();
  });
  Form->HandleProjectProperties();
  // The title from the first round is still there, "Dyke" was dropped, and the count of text
  // refreshes has not moved since the OK.
  EXPECT_EQ(GlobalProjectSettings().Title1, QStringLiteral("Quay wall"));
  EXPECT_FALSE(AppGlobals().Modified());
  EXPECT_EQ(frame->ProjectTextsSet, textsBefore + 1);
}

// --- Report -----------------------------------------------------------------------------------------------

TEST(MainFormReleaseKind, TheLastMatchingKindWins)
{
  const struct
  {
    const char* Version;
    int Kind;
  } cases[] = {
    {"3.2.1.5", 0},     // release
    {"3.2.450.1", 3},   // pre-alpha
    {"3.2.550.1", 4},   // alpha
    {"3.0.1.1", 2},     // development
    {"3.0.450.1", 2},   // development and pre-alpha: development is tested last
    {"0.2.550.1", 2},
  };
  for (const auto& c : cases)
  {
    const TKVersionInfo info(QStringLiteral("Lithova"), QLatin1String(c.Version), QString());
    EXPECT_EQ(TKMainForm::ReportReleaseKind(info), c.Kind) << c.Version;
  }
}

TEST_F(MainFormOutput, EveryReportCommandPreparesTheReportFirst)
{
  // Without a report the commands do nothing.
  Form->HandleFileExportReport();
  Form->HandleFilePrintPreviewReport();
  Form->HandleFilePrintReport();
  Form->ShowReport(QStringLiteral("a"), QStringLiteral("b"));

  OpenUntitledProject();
  TKFakeReport report;
  Form->SetReport(&report);
  // The expected kind is worked out from a default TKVersionInfo by the function tested above, so
  // this test doesn't depend on a particular version number.
  const QString kind = QStringLiteral("release kind %1").arg(TKMainForm::ReportReleaseKind(TKVersionInfo()));
  // The order is part of the check: the report is bound to its settings and told the release kind
  // before the action runs.
  const auto prepared = [&](const QString& action) { return QStringList{QStringLiteral("bind"), kind, action}; };

  Form->Item("FileExportReportItem")->trigger();
  EXPECT_EQ(report.Calls, prepared(QStringLiteral("export")));
  report.Calls.clear();
  Form->Item("FilePrintPreviewReportItem")->trigger();
  EXPECT_EQ(report.Calls, prepared(QStringLiteral("preview")));
  report.Calls.clear();
  Form->Item("FilePrintReportItem")->trigger();
  EXPECT_EQ(report.Calls, prepared(QStringLiteral("print")));
  // The report must get the global objects themselves, not copies, so the addresses are compared.
  EXPECT_EQ(report.Settings, &GlobalReportSettings());
  EXPECT_EQ(report.SelectionList, &GlobalReportSettings().SelectionList());

  report.Calls.clear();
  // With the total content selected a list of single parts has no meaning. "Soils" is put in so
  // that there is something for ShowReport to empty.
  GlobalReportSettings().IsTotalContentSelected = true;
  GlobalReportSettings().SelectionList() = QStringList{QStringLiteral("Soils")};
  Form->ShowReport(QStringLiteral("a"), QStringLiteral("b"));
  // ShowReport passes both of its arguments to the run and then opens the preview, after the same
  // two preparing calls as the menu commands.
  EXPECT_EQ(report.Calls, (QStringList{QStringLiteral("bind"), kind, QStringLiteral("run a b"), QStringLiteral("preview")}));
  EXPECT_TRUE(GlobalReportSettings().SelectionList().isEmpty()) << "the whole content was selected";
  // The report is a local object, while the window lives until TearDown, so it is detached before
  // it goes out of scope.
  Form->SetReport(nullptr);
}

TEST_F(MainFormOutput, WithAReportTheSettingsFileCarriesTheReportSection)
{
  OpenUntitledProject();
  const QString settingsFile = AppGlobals().SettingsFileName();
  GlobalReportSettings().StartPageNumber = 7;
  ASSERT_TRUE(Form->WriteSettingsFile());
  EXPECT_FALSE(TKIniFile(settingsFile).SectionExists(QStringLiteral("Report"))) << "no report, no section";

  TKFakeReport report;
  Form->SetReport(&report);
  ASSERT_TRUE(Form->WriteSettingsFile());
  EXPECT_EQ(TKIniFile(settingsFile).ReadString(QStringLiteral("Report"), QStringLiteral("StartPageNumber"), QString()),
            QStringLiteral("7"));
  // Changed in memory only. Getting 7 back then proves that the value was read from the file and
  // not just left as it was.
  GlobalReportSettings().StartPageNumber = 3;
  ASSERT_TRUE(Form->ReadSettingsFile());
  EXPECT_EQ(GlobalReportSettings().StartPageNumber, 7);
  Form->SetReport(nullptr);
}

TEST_F(MainFormOutput, ReportDialogsMarkTheProjectModifiedOnOkOnly)
{
  OpenUntitledProject();
  TKFakeReport report;
  // Without a report there is no selection to make.
  Form->HandleReportSelection();
  EXPECT_TRUE(Runner.DialogsRun().isEmpty());

  Form->SetReport(&report);
  AppGlobals().SetModified(false);
  // Both flags start out false, so the test can tell that OK raises Modified and leaves
  // WasModified alone.
  AppGlobals().SetWasModified(false);
  Runner.AddStep([](QDialog& dialog) {
    auto& selection = dynamic_cast<TKReportSelectionDlg&>(dialog);
    EXPECT_EQ(selection.ReportSettings(), &GlobalReportSettings());
    selection.OkButton()->click();
  });
  Form->HandleReportSelection();
  EXPECT_TRUE(AppGlobals().Modified());
  EXPECT_FALSE(AppGlobals().WasModified()) << "kept as it was";

  AppGlobals().SetModified(false);
  // Cancel comes first and must leave the flag down, so the OK that follows needs no new reset.
  Runner.AddStep([](QDialog& dialog) { dynamic_cast<TKReportOptionsDlg&>(dialog).CancelButton()->click(); });
  Form->HandleReportOptions();
  EXPECT_FALSE(AppGlobals().Modified());
  Runner.AddStep([](QDialog& dialog) {
    auto& options = dynamic_cast<TKReportOptionsDlg&>(dialog);
    options.StartPageNumEdit()->setText(QStringLiteral("5"));
    options.OkButton()->click();
  });
  Form->HandleReportOptions();
  EXPECT_TRUE(AppGlobals().Modified());
  // The page number typed as text must arrive in the global settings as a number.
  EXPECT_EQ(GlobalReportSettings().StartPageNumber, 5);
  Form->SetReport(nullptr);
}

TEST_F(MainFormOutput, TheDumpAndReportWindowsOpenOnceAndComeBackToTheFront)
{
  Form->ShowDumpFileForm();
  Form->ShowReportForm();
  ASSERT_EQ(Form->MdiArea()->subWindowList().size(), 2);
  // subWindowList() gives the windows in the order of their creation by default, so the first is
  // the dump window.
  QMdiSubWindow* dump = Form->MdiArea()->subWindowList().at(0);
  // Minimised, with the report window opened after it, the dump window has to be both restored and
  // brought forward by the second call; a new window would raise the count to 3.
  dump->showMinimized();
  Form->ShowDumpFileForm();
  EXPECT_EQ(Form->MdiArea()->subWindowList().size(), 2);
  EXPECT_FALSE(dump->isMinimized());
  // currentSubWindow() is used because activeSubWindow() can be null while the application itself
  // is not active, as may happen in a test run.
  EXPECT_EQ(Form->MdiArea()->currentSubWindow(), dump);
}
