/*
 * Drives the open and save dialogs through a scripted modal runner, covering filter conversion,
 * file preview, options button and returned file name. Execute shows the dialog, and the runner's
 * steps then act on its child widgets, which they find by object name. A dialog with preview or
 * options runs as a widget dialog and needs steps, whereas the plain prompt takes a prepared file
 * answer instead. The fixture sets callbacks that reject bad.lvp and fail to draw broken.lvp, so
 * each file name leads to its own preview state.
 */
#include "KnErrors.h"
#include "KnExtDlgs.h"
#include "KnModalRunner.h"
#include "KnUIGraphCtrl.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(ExtDlgs, FiltersBecomeNameFilters)
{
  // Each pair is a bar-separated filter and the expected Qt form. The pattern inside the caption
  // is replaced by the real one, semicolons become spaces and *.* becomes *. A missing pattern
  // counts as *, and a trailing bar adds no extra filter.
  const std::pair<const char*, const char*> cases[] = {
    {"All files (*.*)|*.*", "All files (*)"},
    {"Project files|*.lvp", "Project files (*.lvp)"},
    {"Projects (*.lvp;*.lvb)|*.lvp;*.lvb|All files (*.*)|*.*", "Projects (*.lvp *.lvb);;All files (*)"},
    {"Geometry (*.geo)|*.geo|", "Geometry (*.geo)"},
    {"Nothing|", "Nothing (*)"},
    {"", ""},
  };
  for (const auto& [filter, expected] : cases)
    EXPECT_EQ(NameFiltersFromFilter(QLatin1String(filter)), QLatin1String(expected)) << filter;
}

namespace
{
class FileDialogRun : public testing::Test
{
protected:
  FileDialogRun()
  {
    // The files have to exist to be selected, but their content is never read here; the callbacks
    // below decide by name.
    for (const char* name : {"good.lvp", "bad.lvp", "broken.lvp"})
    {
      QFile file(Dir.filePath(QLatin1String(name)));
      file.open(QIODevice::WriteOnly);
      file.write("x");
    }
    Dialog.SetInitialDir(Dir.path());
    Dialog.SetFilter(QStringLiteral("Project files (*.lvp)|*.lvp|All files (*.*)|*.*"));
    Dialog.SetPreviewVisible(true);
    Dialog.SetOnSelectionChangeExt([](TKOpenDialog&, const QString& file, bool& valid) {
      // Combining with the incoming value keeps a file invalid if it was already judged so before
      // this callback.
      valid = valid && !file.endsWith(QLatin1String("bad.lvp"));
    });
    Dialog.SetOnDrawUIGraph([this](TUIGraphCtrl& graph) {
      // Counted before the possible exception, so an attempt that fails counts as a draw too.
      ++Draws;
      if (Dialog.SelectedFile().endsWith(QLatin1String("broken.lvp")))
        throw EKError(QStringLiteral("not a project"));
      graph.MoveToWorld(0, 0);
      graph.LineToWorld(1, 1);
    });
  }

  // Used inside runner steps, while Execute has its dialog open. Returns nullptr when there is no
  // such child, and some tests rely on that to prove a panel was not built.
  template <class T>
  T* Find(const char* name) const
  {
    return Dialog.Dialog()->findChild<T*>(QLatin1String(name));
  }

  QString File(const char* name) const { return Dir.filePath(QLatin1String(name)); }

  // Emits the selection change as the dialog does when the user picks File.
  void Select(const char* name) { emit Dialog.Dialog()->currentChanged(File(name)); }

  // An empty result means the label is hidden, that is, a drawing is shown instead of a message.
  QString PaintText() const { return Find<QLabel>("PaintText")->isVisible() ? Find<QLabel>("PaintText")->text() : QString(); }

  QTemporaryDir Dir;
  TKOpenDialog Dialog;
  int Draws = 0;
};
} // namespace

TEST_F(FileDialogRun, AValidSelectionIsDrawnAndAnInvalidOneShowsNone)
{
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  runner.AddStep([&](QDialog&) {
    EXPECT_EQ(PaintText(), QStringLiteral("(None)"));
    EXPECT_FALSE(Find<QToolButton>("PreviewButton")->isEnabled());
    // Options were not switched on, so their panel must not exist at all.
    EXPECT_EQ(Find<QWidget>("OptionsPanel"), nullptr);
    Select("good.lvp");
    EXPECT_GT(Draws, 0);
    EXPECT_EQ(Find<QLabel>("PictureLabel")->text(), QStringLiteral("good.lvp"));
    EXPECT_TRUE(Find<QToolButton>("PreviewButton")->isEnabled());
    EXPECT_TRUE(Find<TUIGraphCtrl>("UIGraphPreview")->isVisible());
    // Selected after a good file on purpose: the old drawing, caption and enabled button must all
    // be taken back.
    Select("bad.lvp");
    EXPECT_EQ(PaintText(), QStringLiteral("(None)"));
    EXPECT_TRUE(Find<QLabel>("PictureLabel")->text().isEmpty());
    EXPECT_FALSE(Find<QToolButton>("PreviewButton")->isEnabled());
    EXPECT_FALSE(Find<TUIGraphCtrl>("UIGraphPreview")->isVisible());
  });
  // The step never accepts the dialog, so Execute ends without a file.
  EXPECT_FALSE(Dialog.Execute());
  EXPECT_EQ(runner.DialogsRun(), QStringList{QStringLiteral("OpenDialog")});
}

TEST_F(FileDialogRun, AFileTheOwnerCannotDrawShowsInvalidProject)
{
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  runner.AddStep([&](QDialog&) {
    Select("broken.lvp");
    // Here the file passed the validity callback but its drawing threw, so the message differs
    // from the "(None)" of a rejected file.
    EXPECT_EQ(PaintText(), QStringLiteral("Invalid project"));
    EXPECT_FALSE(Find<QToolButton>("PreviewButton")->isEnabled());
  });
  EXPECT_FALSE(Dialog.Execute());
}

TEST_F(FileDialogRun, ThePreviewButtonOpensTheLargePreviewThroughTheRunner)
{
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  int drawsBefore = 0;
  runner.AddStep([&](QDialog&) {
    Select("good.lvp");
    // Noted after the selection has drawn the small preview, so a later increase can only come
    // from the large one.
    drawsBefore = Draws;
    Find<QToolButton>("PreviewButton")->click();
  });
  runner.AddStep([&](QDialog& preview) {
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Preview"));
    // Grabbing renders the widget at once, which forces a paint without waiting for the window
    // system.
    preview.findChild<TUIGraphCtrl*>()->grab();
    EXPECT_GT(Draws, drawsBefore);
    // Closes just the large preview; control then returns to the click in the first step.
    preview.reject();
  });
  EXPECT_FALSE(Dialog.Execute());
  EXPECT_EQ(runner.DialogsRun(), (QStringList{QStringLiteral("OpenDialog"), QStringLiteral("PreviewForm")}));
}

TEST_F(FileDialogRun, AcceptingTakesTheFileAndTheOptionsButtonCallsTheOwner)
{
  Dialog.SetPreviewVisible(false);
  Dialog.SetOptionsOn(true);
  int options = 0;
  Dialog.SetOnChangeOptions([&](TKOpenDialog&) { ++options; });
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  runner.AddStep([&](QDialog& dialog) {
    // With the preview switched off, its panel must not be built.
    EXPECT_EQ(Find<QWidget>("PicturePanel"), nullptr);
    Find<QPushButton>("OptionsButton")->click();
    // A bare name is enough, as it is resolved against the initial directory.
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("good.lvp"));
    dialog.accept();
  });
  ASSERT_TRUE(Dialog.Execute());
  EXPECT_EQ(options, 1);
  EXPECT_EQ(Dialog.FileName(), File("good.lvp"));
  EXPECT_EQ(Dialog.FilterIndex(), 1);
}

TEST(ExtDlgs, APlainPromptTakesTheRunnersFileAnswer)
{
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  // Answers the next file prompt with this path and filter, so no step is needed.
  runner.AddFileAnswer({QStringLiteral("/tmp/a.lvp")}, QStringLiteral("All files (*)"));
  TKOpenDialog dialog;
  dialog.SetTitle(QStringLiteral("Open project"));
  dialog.SetFilter(QStringLiteral("Project files (*.lvp)|*.lvp|All files (*.*)|*.*"));
  dialog.SetFilterIndex(2);
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), QStringLiteral("/tmp/a.lvp"));
  // Filter indexes start at 1, and "All files (*)" is the second entry.
  EXPECT_EQ(dialog.FilterIndex(), 2);
  ASSERT_EQ(runner.Prompts().size(), 1u);
  EXPECT_EQ(runner.Prompts()[0].Kind, TKFilePromptKind::Open);
  EXPECT_EQ(runner.Prompts()[0].SelectedFilter, QStringLiteral("All files (*)"));
  // The keyword comes from the title "Open project" with the space dropped.
  EXPECT_EQ(dialog.HelpKeyword(), QStringLiteral("Openproject"));
}

TEST(ExtDlgs, ASaveAcceptsANewNameAndAddsTheDefaultExtension)
{
  QTemporaryDir dir;
  TKSaveDialog dialog;
  dialog.SetInitialDir(dir.path());
  dialog.SetFilter(QStringLiteral("Project files (*.lvp)|*.lvp"));
  dialog.SetDefaultExt(QStringLiteral(".lvp"));
  dialog.SetFileMustExist(true); // means nothing to a save
  dialog.SetOptionsOn(true);
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  runner.AddStep([&](QDialog& dialog) {
    auto& files = static_cast<QFileDialog&>(dialog);
    EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
    files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("new project"));
    // QFileDialog declares accept() protected, so the call goes through QDialog; being virtual, it
    // still runs the file dialog's own version.
    static_cast<QDialog&>(files).accept();
  });
  ASSERT_TRUE(dialog.Execute());
  // The typed name had no extension, so ".lvp" was added to it, and the file need not exist.
  EXPECT_EQ(dialog.FileName(), dir.filePath(QStringLiteral("new project.lvp")));
  EXPECT_EQ(runner.DialogsRun(), QStringList{QStringLiteral("SaveDialog")});
}
