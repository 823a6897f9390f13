// The project window's output commands (copy, export, preview and print of the active
// sub-window), page set-up and printer set-up, the project properties and the report
// commands.

#include "KnMainForm.h"

#include "KnFrameForm.h"
#include "KnGlobals.h"
#include "KnGraphForm.h"
#include "KnGraphStrings.h"
#include "KnMainFormStrings.h"
#include "KnPageSetup.h"
#include "KnPrinter.h"
#include "KnProjectSettings.h"
#include "KnProjectSettingsPagedDlg.h"
#include "KnReport.h"
#include "KnReportOptionsDlg.h"
#include "KnReportSelectionDlg.h"
#include "KnReportSettings.h"
#include "KnTextView.h"
#include "KnUIGraphCtrl.h"
#include "KnVersionInfo.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

// Returns null both when there is no sub-window and when its widget is not a TKForm, so callers
// must test the result.
TKForm* TKMainForm::ActiveChildForm() const
{
  // The current sub-window, whether or not the program is the active application.
  QMdiSubWindow* current = FMdiArea->currentSubWindow();
  return current ? dynamic_cast<TKForm*>(current->widget()) : nullptr;
}

// The last step of UpdateMenus(). Report items are hidden without a report object and enabled only
// with an open project; the other output items ask the active child what it can do.
void TKMainForm::UpdateOutputMenus()
{
  const bool reportItemsVisible = FReport != nullptr;
  const bool reportItemsEnabled = FProjectOpen && IsReportAvailable();
  for (const char* name : {"FilePrintReportItem", "FilePrintPreviewReportItem", "FileExportReportItem"})
  {
    Item(name)->setEnabled(reportItemsEnabled);
    Item(name)->setVisible(reportItemsVisible);
  }
  const TKForm* child = ActiveChildForm();
  // With no child form the test stops at the null pointer and the item is disabled.
  Item("FileCopyActiveWindowToClipboardItem")->setEnabled(child && child->CanCopyToClipboard());
  Item("FilePrintActiveWindowItem")->setEnabled(child && child->CanPrint());
  Item("FilePreviewActiveWindowItem")->setEnabled(child && child->CanPreview());
  Item("FileExportItem")->setEnabled(child && child->CanExport());
  // The buttons copy the state of their menu items, so they must be set after them.
  Item("PrintWindowButton")->setEnabled(Item("FilePrintActiveWindowItem")->isEnabled());
  Item("PreviewWindowButton")->setEnabled(Item("FilePreviewActiveWindowItem")->isEnabled());
}

// --- The active sub-window on paper, in a file, on the clipboard --------------------------------------

void TKMainForm::HandleFileCopyActiveWindowToClipboard()
{
  // The result is not looked at here: copying goes on even when CommitChildForms() returns false,
  // whereas HandleFileExport() stops.
  CommitChildForms();
  if (auto* frame = ActiveChild<TKFrameForm>())
    frame->ExportClipboardActionExecute();
  else if (auto* text = ActiveChild<TKTextView>())
    text->ExportClipboardActionExecute(this);
}

void TKMainForm::HandleFileExport()
{
  if (!CommitChildForms())
    return;
  RefreshMainWindow();
  // The order of the tests matters: a window that is both a TKGraphForm and a TKFrameForm must get
  // the graph's own export, not the frame's.
  if (auto* graph = ActiveChild<TKGraphForm>())
    graph->ExportActionExecute();
  else if (auto* frame = ActiveChild<TKFrameForm>())
    frame->ExportWMFActionExecute();
  else if (auto* text = ActiveChild<TKTextView>())
    text->ExportActionExecute(this);
}

// Common preparation for print and preview. The window is refreshed and the child forms are
// committed before the mark is set, so the output starts from the current state.
void TKMainForm::MarkActiveWindowForOutput(TKFrameOutputMark mark)
{
  RefreshMainWindow();
  CommitChildForms();
  if (auto* frame = ActiveChild<TKFrameForm>())
    frame->SetOutputMark(mark);
  // Takes the axes choice from the project's plot page settings; without project settings the
  // drawing area keeps the one it has.
  if (auto* graph = ActiveChild<TKGraphForm>(); graph && HasGlobalProjectSettings())
    graph->DrawingArea()->SetPrintAxes(GlobalProjectSettings().PagePrintAxes(PageKindPlots));
}

void TKMainForm::HandleFilePreviewActiveWindow()
{
  MarkActiveWindowForOutput(TKFrameOutputMark::Preview);
  PreviewActiveWindow();
}

void TKMainForm::HandleFilePrintActiveWindow()
{
  MarkActiveWindowForOutput(TKFrameOutputMark::Print);
  PrintActiveWindow();
}

// Prints a frame or a text window; with any other or no active child nothing happens. The mark is
// set here as well, so a direct call does not depend on MarkActiveWindowForOutput().
void TKMainForm::PrintActiveWindow()
{
  if (auto* frame = ActiveChild<TKFrameForm>())
  {
    frame->SetOutputMark(TKFrameOutputMark::Print);
    // The print dialog's preview button previews this window the way the menu does.
    QPointer<TKMainForm> self(this);
    // The frame keeps this callback, which may outlast the main window; the QPointer turns null
    // when the window is destroyed, and the call is then skipped. It must be set before the print
    // action runs.
    frame->SetPrintPreviewCallback([self](QPrintDialog&, void*) {
      if (self)
        self->PreviewActiveWindow();
    });
    frame->PrintActionExecute();
  }
  else if (auto* text = ActiveChild<TKTextView>())
    text->PrintActionExecute(this);
}

// Previews frames only; a text window is left alone. The page set-up callback leads to the same
// dialog as the File menu.
void TKMainForm::PreviewActiveWindow()
{
  auto* frame = ActiveChild<TKFrameForm>();
  if (!frame)
    return;
  QPointer<TKMainForm> self(this);
  frame->SetPageSetupCallback([self](TKPrintPreviewDlg&) {
    if (self)
      self->PageSetup();
  });
  frame->PreviewActionExecute();
}

// --- Page set-up, printer set-up ---------------------------------------------------------------------

void TKMainForm::HandleFilePageSetup()
{
  PageSetup();
}

// The menu item runs the printer set-up itself.
void TKMainForm::HandleFilePrintSetup() {}

void TKMainForm::PageSetup()
{
  // The dialog object is kept between calls, so its captions, current tab and save-as-default box
  // are set again each time to clear what the last use left.
  TKPageSetupDialog& dialog = *FPageSetupDialog;
  SetPrintedAxesCaptions(dialog);
  dialog.SetTabCaption(PageKindPlots, LangText(SPageKindPlots));
  dialog.SetTabCaption(PageKindReports, LangText(SPageKindReports));
  dialog.SetTabCaption(PageKindReports + 1, QString());
  dialog.SetAxesVisible(PageKindPlots, true);
  dialog.SetAxesVisible(PageKindReports, false);
  dialog.SetCurrentTab(PageKindPlots);
  dialog.SetSaveAsDefault(false);
  // Without project settings there is nothing to edit, and the dialog is not shown.
  if (!HasGlobalProjectSettings())
    return;
  TKProjectSettings& settings = GlobalProjectSettings();
  for (const int kind : {PageKindPlots, PageKindReports})
  {
    dialog.SetAxesIndex(kind, settings.PagePrintAxes(kind));
    dialog.SetOrientation(kind, settings.PageOrientation(kind));
    dialog.SetMarginLeft(kind, settings.PageMarginLeft(kind));
    dialog.SetMarginRight(kind, settings.PageMarginRight(kind));
    dialog.SetMarginTop(kind, settings.PageMarginTop(kind));
    dialog.SetMarginBottom(kind, settings.PageMarginBottom(kind));
  }
  // The settings change only when the dialog is accepted. The project then counts as modified even
  // if no value differs.
  if (dialog.Execute(this))
  {
    AppGlobals().SetModified(true);
    for (const int kind : {PageKindPlots, PageKindReports})
    {
      settings.SetPagePrintAxes(kind, dialog.AxesIndex(kind));
      settings.SetPageOrientation(kind, dialog.Orientation(kind));
      settings.SetPageMarginLeft(kind, dialog.MarginLeft(kind));
      settings.SetPageMarginRight(kind, dialog.MarginRight(kind));
      settings.SetPageMarginTop(kind, dialog.MarginTop(kind));
      settings.SetPageMarginBottom(kind, dialog.MarginBottom(kind));
    }
    // Comes after the values are copied back, so the defaults saved are the new ones.
    if (dialog.SaveAsDefault())
      settings.SaveDefaults();
  }
  // Runs after a cancelled dialog too; the settings are then unchanged and the graph simply gets
  // the present values again.
  if (auto* graph = ActiveChild<TKGraphForm>())
  {
    ApplyFrameMargins(*graph->DrawingFrame(), PageKindPlots);
    graph->DrawingArea()->SetPrintAxes(settings.PagePrintAxes(PageKindPlots));
  }
}

// --- Project properties ---------------------------------------------------------------------------------

void TKMainForm::HandleProjectProperties()
{
  if (!HasGlobalProjectSettings())
    return;
  // The dialog has this window as its parent, but the unique_ptr deletes it on return; Qt then
  // takes it off the parent's list, so it is not deleted twice.
  const std::unique_ptr<TKProjectSettingsPagedDlg> dialog(
    TKForm::CreateForm<TKProjectSettingsPagedDlg>(GlobalProjectSettings(), this));
  dialog->SetStartPageIndex(0);
  if (dialog->ShowModal() != QDialog::Accepted)
    return;
  AppGlobals().SetModified(true);
  UpdateProjectLabels();
  // Frames show project texts of their own and must be told of the change; other sub-windows are
  // skipped.
  for (QMdiSubWindow* sub : FMdiArea->subWindowList(QMdiArea::CreationOrder))
    if (auto* frame = dynamic_cast<TKFrameForm*>(sub->widget()))
      frame->SetProjectTexts();
}

// --- Report -----------------------------------------------------------------------------------------------

bool TKMainForm::IsReportAvailable()
{
  return true;
}

// Later tests override earlier ones, so development wins over alpha and alpha over pre-alpha: a
// version that is both alpha and development gives 2. None of them gives 0.
int TKMainForm::ReportReleaseKind(const TKVersionInfo& info)
{
  int kind = 0;
  if (info.IsPreAlphaVersion())
    kind = 3;
  if (info.IsAlphaVersion())
    kind = 4;
  if (info.IsDevelopmentVersion())
    kind = 2;
  return kind;
}

// Binds the settings and sets the release kind. It runs before each run, preview, export or print,
// so the report follows the present settings object.
void TKMainForm::PrepareReport()
{
  if (!FReport)
    return;
  BindReportSettings(FReport, FReportSettings);
  const TKVersionInfo running;
  FReport->SetReleaseKind(ReportReleaseKind(HasGlobalVersionInfo() ? GlobalVersionInfo() : running));
}

// Runs the report with the two texts and previews the result. The menus are updated between the
// two steps.
void TKMainForm::ShowReport(const QString& first, const QString& second)
{
  if (!FReport)
    return;
  PrepareReport();
  FReport->Run(first, second);
  UpdateMenus();
  FReport->Preview();
  // With the total content selected the selection list is emptied, but only once the run and
  // preview have been through.
  if (FReportSettings && FReportSettings->IsTotalContentSelected)
    FReportSettings->SelectionList().clear();
}

void TKMainForm::HandleFileExportReport()
{
  RefreshMainWindow();
  if (!FReport)
    return;
  PrepareReport();
  FReport->Export();
}

void TKMainForm::HandleFilePrintPreviewReport()
{
  if (!FReport)
    return;
  PrepareReport();
  FReport->Preview();
}

void TKMainForm::HandleFilePrintReport()
{
  if (!FReport)
    return;
  // Binding comes first, then the refresh, and printing last, so the report is printed from the
  // refreshed state.
  PrepareReport();
  RefreshMainWindow();
  FReport->Print();
}

void TKMainForm::PreviewReport()
{
  HandleFilePrintPreviewReport();
}

void TKMainForm::PrintReport()
{
  HandleFilePrintReport();
}

// Shared end of the report dialogs: hands over the settings, shows the dialog and marks the
// project as modified if accepted. It owns the dialog, which is destroyed on every way out.
template <class TDialog>
void TKMainForm::RunReportSettingsDialog(std::unique_ptr<TDialog> dialog)
{
  dialog->SetReportSettings(FReportSettings);
  if (dialog->ShowModal() != QDialog::Accepted)
    return;
  // The project is to be saved, but the flag of data edited since the last snapshot stays.
  const bool wasModified = AppGlobals().WasModified();
  AppGlobals().SetModified(true);
  AppGlobals().SetWasModified(wasModified);
}

// Needs both the report and its settings, whereas HandleReportOptions() needs only the settings.
// The report is given to the dialog before it is shown.
void TKMainForm::HandleReportSelection()
{
  if (!FReport || !FReportSettings)
    return;
  std::unique_ptr<TKReportSelectionDlg> dialog(TKForm::CreateForm<TKReportSelectionDlg>(this));
  dialog->SetReport(FReport);
  RunReportSettingsDialog(std::move(dialog));
}

void TKMainForm::HandleReportOptions()
{
  if (!FReportSettings)
    return;
  RunReportSettingsDialog(std::unique_ptr<TKReportOptionsDlg>(TKForm::CreateForm<TKReportOptionsDlg>(this)));
}
