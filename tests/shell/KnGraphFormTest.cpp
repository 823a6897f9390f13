/*
 * Drives a shown graph window through its export, preview and toolbar actions with scripted
 * dialogs and messages. The fixture builds the window and resets its view; RecordOutputLimits then
 * captures the world limits in force while an output is drawn. The tests compare those limits, and
 * the ones left afterwards, with the view the user had.
 */
#include "KnErrors.h"
#include "KnGraphForm.h"
#include "KnGraphSettings.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnPrinter.h"
#include "KnProjectSettings.h"
#include "KnUIGraphCtrl.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace
{
class GraphWindow : public ::testing::Test
{
protected:
  // The form is shown and the pending events are processed before the view is reset, so the canvas
  // has its laid-out size by then. The scripted hooks are in place before the form is created.
  GraphWindow()
  {
    CreateGlobalProjectSettings();
    Runner = std::make_unique<TKModalRunnerGuard>(&ScriptedRunner);
    Messages = std::make_unique<TKMessageResponderGuard>(&Responder);
    Form.reset(TKForm::CreateForm<TKGraphForm>());
    Form->SetViewSettings(&Settings);
    Form->resize(800, 600);
    Form->show();
    QApplication::processEvents();
    Form->ApplyViewSettings();
    Form->ResetView();
  }
  // The form goes first: it was given the address of Settings and may still use the hooks and the
  // global project settings.
  ~GraphWindow() override
  {
    Form.reset();
    Messages.reset();
    Runner.reset();
    FreeGlobalProjectSettings();
  }

  // The limits the canvas draws an output with.
  void RecordOutputLimits()
  {
    Form->DrawingArea()->SetOnPaint(
      [this](TUIGraphCtrl& canvas)
      {
        // Screen repaints also come through this callback, so limits are stored only while
        // printing. The diagonal line gives the output something to draw.
        if (canvas.IsPrinting())
          OutputLimits = {canvas.WLimitsLeft(), canvas.WLimitsTop(), canvas.WLimitsRight(), canvas.WLimitsBottom()};
        canvas.MoveToWorld(-1, -1);
        canvas.LineToWorld(1, 1);
      });
  }

  TKGraphSettings Settings;
  TKScriptedModalRunner ScriptedRunner;
  std::unique_ptr<TKModalRunnerGuard> Runner;
  // Two OK answers are ready for the notice after an export.
  TKScriptedResponder Responder{{TKMsgButton::OK, TKMsgButton::OK}};
  std::unique_ptr<TKMessageResponderGuard> Messages;
  std::unique_ptr<TKGraphForm> Form;
  TKWorldRect OutputLimits;
};

TEST_F(GraphWindow, TheExportChoosesTheFormatByTheLowerCasedExtension)
{
  QTemporaryDir dir;
  RecordOutputLimits();
  // The upper-case extension must be recognised while the file keeps its name as typed.
  const QString dxf = dir.filePath(QStringLiteral("plot.DXF"));
  ScriptedRunner.AddFileAnswer({dxf});
  Form->ExportActionExecute();
  EXPECT_TRUE(QFileInfo::exists(dxf));
  // ASSERT stops the test here, because the next line reads the first request.
  ASSERT_EQ(Responder.Requests().size(), 1u);
  EXPECT_EQ(Responder.Requests()[0].Msg, QStringLiteral("File \"%1\" has been written").arg(dxf));

  const QString text = dir.filePath(QStringLiteral("plot.txt"));
  ScriptedRunner.AddFileAnswer({text});
  Form->ExportActionExecute();
  // An extension that is not known writes no file and shows no message, so the count stays at one.
  EXPECT_FALSE(QFileInfo::exists(text));
  EXPECT_EQ(Responder.Requests().size(), 1u);
}

TEST_F(GraphWindow, AViewOffTheInitialAreaExportsTheView)
{
  QTemporaryDir dir;
  RecordOutputLimits();
  // Pans far enough that the view no longer touches the initial area. There is then nothing to cut
  // the view to, and the export uses the whole view as its limits.
  Form->PanBy(500, 500);
  const TKWorldRect view = Form->Controller().ViewRect();
  const TKWorldRect limits = Form->Controller().LimitsRect();
  ScriptedRunner.AddFileAnswer({dir.filePath(QStringLiteral("far.dxf"))});
  Form->ExportActionExecute();
  EXPECT_EQ(OutputLimits, view);
  EXPECT_EQ(Form->Controller().LimitsRect(), limits);
}

TEST_F(GraphWindow, LimitsAndPreviewComeBackWhenTheFrameActionFails)
{
  Form->PanBy(3, 0);
  const TKWorldRect limits = Form->Controller().LimitsRect();
  // Throws from inside the preview dialog, when the limits have been changed for the output. The
  // error must reach the caller with both limits and preview state put back.
  ScriptedRunner.AddStep([](QDialog&) { throw EKError(QStringLiteral("No printer attached")); });
  EXPECT_THROW(Form->PreviewActionExecute(), EKError);
  EXPECT_FALSE(Form->Controller().InPreview());
  EXPECT_EQ(Form->Controller().LimitsRect(), limits);
}

TEST_F(GraphWindow, TheButtonsFollowTheInputMode)
{
  Form->ZoomInButton()->click();
  EXPECT_EQ(Form->Controller().InputMode(), GraphModeZoomIn);
  EXPECT_TRUE(Form->ZoomInButton()->isChecked());
  EXPECT_FALSE(Form->SelectButton()->isChecked());
  EXPECT_EQ(Form->InfoPanel(3)->text(), "Zoom in");
  Form->DistanceRulerButton()->click();
  EXPECT_EQ(Form->Controller().InputMode(), GraphModeDistanceRuler);
  // A second click on the active ruler button returns to edit mode, and the select button becomes
  // checked again.
  Form->DistanceRulerButton()->click();
  EXPECT_EQ(Form->Controller().InputMode(), GraphModeEdit);
  EXPECT_TRUE(Form->SelectButton()->isChecked());
  Form->SameScaleXYButton()->click();
  // Equal scales mean that deforming is off, in the stored settings as well as on the canvas.
  EXPECT_FALSE(Settings.Deform);
  EXPECT_FALSE(Form->DrawingArea()->IsDeformOn());
}
} // namespace
