/*
 * Tests the behaviour TKForm adds to a widget: life cycle hooks, arrow key navigation, the F11
 * caption, hints, MDI placement and disabling the owner. Forms are made with TKForm::CreateForm,
 * and several hooks arrive through the event queue, so tests call TKApplication::ProcessMessages
 * before reading the log. TKLogForm records the order of the hooks, while TKEditForm supplies
 * fields for key and focus tests. Hint handlers belong to the one application object, so the tests
 * that change them must leave them clean for the next.
 */
#include "KnForm.h"
#include "KnWidgetTestUtils.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace
{
// A form that logs its hooks; its FormCreate queues a ready step after the inherited one,
// as the main window does.
class TKLogForm : public QWidget, public TKForm
{
  Q_OBJECT

public:
  enum class TReady
  {
    Plain,       // the ready step does its work and returns
    NestedLoop,  // the ready step pumps messages (a dialog, a progress display)
    HeldNested,  // as NestedLoop, with AfterShow held from FormCreate to the end of the step
  };

  // QWidget is the first base, so it is fully constructed when TKForm receives the pointer to it.
  explicit TKLogForm(TReady ready = TReady::Plain, QWidget* parent = nullptr)
    : QWidget(parent), TKForm(this), FReady(ready)
  {
    // The tests expect the object name back as SavedName, and the title as the help keyword
    // "Soillist.Lithova", with spaces dropped and the dash turned into a dot.
    setObjectName(QStringLiteral("LogForm"));
    setWindowTitle(QStringLiteral("Soil list - Lithova"));
  }

  QStringList Log;

protected:
  void FormCreate() override
  {
    TKForm::FormCreate();
    Log << QStringLiteral("FormCreate");
    // The hold has to start here, before the form is shown; Ready gives it back with
    // ReleaseAfterShow.
    if (FReady == TReady::HeldNested)
      HoldAfterShow();
    // Queued, so it runs only when messages are processed. With the form as context object, Qt
    // drops the call if the form is destroyed first.
    QMetaObject::invokeMethod(this, [this] { Ready(); }, Qt::QueuedConnection);
  }
  void FormShow() override
  {
    TKForm::FormShow();
    Log << QStringLiteral("FormShow");
  }
  void AfterCreate() override
  {
    TKForm::AfterCreate();
    Log << QStringLiteral("AfterCreate");
  }
  void AfterShow() override
  {
    TKForm::AfterShow();
    Log << QStringLiteral("AfterShow");
  }

private:
  void Ready()
  {
    // The pair "Ready" and "ReadyDone" brackets the step, so a hook that ran inside it shows up
    // between them in the log.
    Log << QStringLiteral("Ready");
    if (FReady != TReady::Plain)
    {
      // As a modal dialog would: a nested loop.
      QEventLoop loop;
      // The quit is queued before the loop starts. The loop therefore handles what is already
      // waiting and then ends, instead of blocking forever.
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
      loop.exec();
      TKApplication::ProcessMessages();
    }
    Log << QStringLiteral("ReadyDone");
    // Releasing after "ReadyDone" is logged is what places AfterShow last in the held case.
    if (FReady == TReady::HeldNested)
      ReleaseAfterShow();
  }

  TReady FReady;
};

// Two panels of edits with a button between, for the arrow keys.
class TKEditForm : public QWidget, public TKForm
{
public:
  // With singleEdit the constructor stops after the top panel, and Second, Memo and Spin stay
  // null. Tests that use those fields must create the full form.
  explicit TKEditForm(bool singleEdit = false) : QWidget(), TKForm(this)
  {
    setObjectName(QStringLiteral("EditForm"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("TopPanel"));
    auto* topLayout = new QHBoxLayout(top);
    First = AddEdit(top, topLayout, QStringLiteral("FirstEdit"));
    Button = new QPushButton(QStringLiteral("Apply"), top);
    topLayout->addWidget(Button);
    layout->addWidget(top);
    if (singleEdit)
      return;
    // A spin box has a line edit inside it, so it checks that navigation does not take that editor
    // for a field of the form.
    Spin = new QSpinBox(top);
    topLayout->addWidget(Spin);
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("BottomPanel"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    Second = AddEdit(bottom, bottomLayout, QStringLiteral("SecondEdit"));
    Memo = new QPlainTextEdit(bottom);
    Memo->setObjectName(QStringLiteral("NotesMemo"));
    bottomLayout->addWidget(Memo);
    layout->addWidget(bottom);
  }

  QLineEdit* First = nullptr;
  QLineEdit* Second = nullptr;
  QPlainTextEdit* Memo = nullptr;
  QPushButton* Button = nullptr;
  QSpinBox* Spin = nullptr;
  // Number of key presses that reached FormKeyDown; it shows whether a key was delivered once,
  // twice or not at all.
  int KeyDowns = 0;

protected:
  void FormKeyDown(QKeyEvent* event) override
  {
    ++KeyDowns;
    TKForm::FormKeyDown(event);
  }

private:
  // The panel owns the new edit, so the returned pointer is for access only.
  static QLineEdit* AddEdit(QWidget* panel, QHBoxLayout* layout, const QString& name)
  {
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(name);
    layout->addWidget(edit);
    return edit;
  }
};
} // namespace

TEST(KnForm, HooksRunInTheOrderStartUpReliesOn)
{
  using R = TKLogForm::TReady;
  struct Case
  {
    R ready;
    const char* log;
  };
  const Case cases[] = {
    {R::Plain, "FormCreate FormShow AfterCreate Ready ReadyDone AfterShow"},
    // Pumping messages in the ready step lets the queued AfterShow run inside it...
    {R::NestedLoop, "FormCreate FormShow AfterCreate Ready AfterShow ReadyDone"},
    // ...unless it is held until the step is over; then it runs once, on release.
    {R::HeldNested, "FormCreate FormShow AfterCreate Ready ReadyDone AfterShow"},
  };
  for (const Case& c : cases)
  {
    std::unique_ptr<TKLogForm> form(TKForm::CreateForm<TKLogForm>(c.ready));
    form->show();
    // Showing alone is not enough: IsShown turns true only after the queued hooks have run.
    EXPECT_FALSE(form->IsShown());
    TKApplication::ProcessMessages();
    EXPECT_EQ(form->Log.join(u' '), QLatin1String(c.log));
    EXPECT_TRUE(form->IsShown());
    EXPECT_EQ(form->HelpKeyword(), QStringLiteral("Soillist.Lithova"));
    EXPECT_EQ(form->SavedName(), QStringLiteral("LogForm"));
  }
}

TEST(KnForm, EveryShowRunsTheShowHooksButRestoringDoesNot)
{
  std::unique_ptr<TKLogForm> form(TKForm::CreateForm<TKLogForm>());
  form->show();
  TKApplication::ProcessMessages();
  // Forgets the first show, so the log below belongs to the second one alone.
  form->Log.clear();
  form->hide();
  form->show();
  TKApplication::ProcessMessages();
  // FormCreate and AfterCreate are missing because they run once for a form, not at each show.
  EXPECT_EQ(form->Log.join(u' '), QStringLiteral("FormShow AfterShow"));

  form->Log.clear();
  form->showMinimized();
  TKApplication::ProcessMessages();
  // Leaving the minimized state is not a new show, so the log has to stay empty.
  form->RestoreOrShow();
  TKApplication::ProcessMessages();
  EXPECT_FALSE(form->isMinimized());
  EXPECT_TRUE(form->Log.isEmpty()) << form->Log.join(u' ').toStdString();
}

TEST(KnForm, QueuedHooksOfADestroyedFormAreDropped)
{
  // A plain pointer, because the form must be deleted by hand while its hooks are still waiting in
  // the queue.
  auto* form = TKForm::CreateForm<TKLogForm>();
  form->show();
  delete form;
  TKApplication::ProcessMessages(); // nothing runs on the freed form
  SUCCEED();
}

TEST(KnForm, SavedNameFallsBackToTheClassName)
{
  std::unique_ptr<TKLogForm> form(TKForm::CreateForm<TKLogForm>());
  // Without an object name there is nothing else to save under, so the class name is used.
  form->setObjectName(QString());
  form->show();
  EXPECT_EQ(form->SavedName(), QStringLiteral("TKLogForm"));
  EXPECT_EQ(form->HelpContext(), 125);
  EXPECT_EQ(TKForm::FormOf(form.get()), form.get());
}

TEST(KnForm, UpAndDownMoveBetweenEditsAcrossPanels)
{
  std::unique_ptr<TKEditForm> form(TKForm::CreateForm<TKEditForm>());
  // Focus can move only in an active window.
  ActivateForTest(form.get());
  form->First->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), form->First);

  // The button and the spin box's editor are skipped; the memo counts as an edit.
  const struct
  {
    // The edits form a ring: First, Second, Memo and back to First. Down walks it forwards and Up
    // backwards, so six presses cover each link in both directions.
    int key;
    QWidget* expected;
  } steps[] = {
    {Qt::Key_Down, form->Second}, {Qt::Key_Down, form->Memo}, {Qt::Key_Down, form->First},
    {Qt::Key_Up, form->Memo},     {Qt::Key_Up, form->Second}, {Qt::Key_Up, form->First},
  };
  for (const auto& step : steps)
  {
    SendKeyForTest(form.get(), step.key);
    EXPECT_EQ(QApplication::focusWidget(), step.expected) << QApplication::focusWidget()->objectName().toStdString();
  }
  // Each press reached the form once, although it travelled up through the panels.
  EXPECT_EQ(form->KeyDowns, 6);

  // With navigation off the arrows do nothing.
  form->First->setFocus();
  // The focus is put on First beforehand, so an arrow key that still worked would visibly move it.
  form->SetArrowKeyNavigation(false);
  SendKeyForTest(form.get(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), form->First);
}

TEST(KnForm, WithASingleEditTheFocusStays)
{
  std::unique_ptr<TKEditForm> form(TKForm::CreateForm<TKEditForm>(true));
  ActivateForTest(form.get());
  form->First->setFocus();
  // In a ring of one the next edit is the current one, not null.
  EXPECT_EQ(form->FindNextEditControl(true), form->First);
  SendKeyForTest(form.get(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), form->First);
  SendKeyForTest(form.get(), Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), form->First);
}

TEST(KnForm, F11ShowsAndHidesTheFormsNameWithTheSwitch)
{
  struct Case
  {
    QStringList arguments;
    const char* caption;
    const char* afterFirst;
    const char* afterSecond;
  };
  // Without the switch F11 changes nothing. With it, the first press puts the form's name and help
  // context in front of the caption and the second removes them. A caption that already starts
  // with "Name=" before the first press is left as it is.
  const Case cases[] = {
    {{}, "Soil list", "Soil list", "Soil list"},
    {{QStringLiteral("/f11")}, "Soil list", "Name=EditForm; ID=125 - Soil list", "Soil list"},
    {{QStringLiteral("/F11")}, "Name=Soil list", "Name=Soil list", "Name=Soil list"},
  };
  for (const Case& c : cases)
  {
    // Replaces the command line for this round and is set before the form is created.
    TKTestCommandLineScope commandLine(c.arguments);
    std::unique_ptr<TKEditForm> form(TKForm::CreateForm<TKEditForm>(true));
    form->setWindowTitle(QLatin1String(c.caption));
    ActivateForTest(form.get());
    form->First->setFocus();
    SendKeyForTest(form.get(), Qt::Key_F11);
    EXPECT_EQ(form->windowTitle(), QLatin1String(c.afterFirst));
    SendKeyForTest(form.get(), Qt::Key_F11);
    EXPECT_EQ(form->windowTitle(), QLatin1String(c.afterSecond));
    // F11 reached the form in all three cases, so an unchanged caption is a decision of the form
    // and not a lost key.
    EXPECT_EQ(form->KeyDowns, 2);
  }
}

TEST(KnForm, KeyPreviewOffLeavesTheFormOut)
{
  std::unique_ptr<TKEditForm> form(TKForm::CreateForm<TKEditForm>());
  form->SetKeyPreview(false);
  ActivateForTest(form.get());
  form->First->setFocus();
  SendKeyForTest(form.get(), Qt::Key_Down);
  // The key never reaches FormKeyDown, so the arrow cannot move the focus either.
  EXPECT_EQ(form->KeyDowns, 0);
  EXPECT_EQ(QApplication::focusWidget(), form->First);
}

TEST(KnForm, HintTextIsShownOverItsControlOnly)
{
  TKApplication& app = *Application();
  int savedHints = 0;
  // Stands in for the application's own handler. It has to be set before the save below, because
  // the saved handlers are the ones a form puts back when its hint ends.
  app.SetOnHint([&] { ++savedHints; });
  TKForm::SaveApplicationHintHandlers();

  std::unique_ptr<TKEditForm> form(TKForm::CreateForm<TKEditForm>());
  form->resize(400, 200);
  ActivateForTest(form.get());
  auto* canvas = new QLabel(form.get());
  canvas->setGeometry(0, 0, 100, 50);
  canvas->show();
  form->SetHintControl(canvas);
  form->SetHintText(QStringLiteral("x = 12.0 m"));
  // Setting a hint text swaps the handlers: OnHint is cleared and the form's OnShowHint takes
  // over.
  EXPECT_FALSE(app.OnHint());
  ASSERT_TRUE(app.OnShowHint());

  struct Case
  {
    QPoint pos;
    const char* hint;
    int reshow;
  };
  // The canvas is 100 pixels wide. At x = 10 the cursor is over it and the form supplies its text
  // and a reshow time of 500; at x = 150 it is outside, so the incoming text and the time 0 stay
  // unchanged.
  const Case cases[] = {{QPoint(10, 10), "x = 12.0 m", 500}, {QPoint(150, 10), "other", 0}};
  for (const Case& c : cases)
  {
    QCursor::setPos(canvas->mapToGlobal(c.pos));
    QString hint = QStringLiteral("other");
    bool canShow = true;
    TKHintInfo info;
    app.OnShowHint()(hint, canShow, info);
    EXPECT_EQ(hint, QLatin1String(c.hint));
    EXPECT_EQ(info.ReshowTimeout, c.reshow);
  }

  // A destroyed control ends the form's hint: the saved handlers come back.
  delete canvas;
  QString hint;
  bool canShow = true;
  TKHintInfo info;
  // The handler is still installed after the delete. This call is where it notices that its
  // control is gone and puts the saved handlers back.
  app.OnShowHint()(hint, canShow, info);
  EXPECT_TRUE(app.OnHint());
  EXPECT_FALSE(app.OnShowHint());

  // Deactivating the form ends it as well.
  auto* other = new QLabel(form.get());
  form->SetHintControl(other);
  form->SetHintText(QStringLiteral("y"));
  EXPECT_TRUE(app.OnShowHint());
  // Sent directly, so the result does not depend on the window system really moving the
  // activation.
  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(form.get(), &deactivate);
  EXPECT_FALSE(app.OnShowHint());
  EXPECT_TRUE(app.OnHint());

  // The handler refers to the local savedHints, which ends with this test. Clearing it and saving
  // the empty state keeps a later test from restoring a dangling reference.
  app.SetOnHint({});
  TKForm::SaveApplicationHintHandlers();
}

TEST(KnForm, AClosedOrFreedFormLeavesNoHintHandlerBehind)
{
  TKApplication& app = *Application();
  TKForm::SaveApplicationHintHandlers(); // nothing saved
  // Closing and destroying are separate ways for a form to end, and each must remove its handler.
  // The second round skips the close, so only the destructor can do it.
  for (const bool closeFirst : {true, false})
  {
    auto form = std::unique_ptr<TKEditForm>(TKForm::CreateForm<TKEditForm>(true));
    form->SetHintControl(form->First);
    form->SetHintText(QStringLiteral("hint"));
    ASSERT_TRUE(app.OnShowHint());
    if (closeFirst)
    {
      form->show();
      form->close();
      EXPECT_FALSE(app.OnShowHint());
    }
    form.reset();
    EXPECT_FALSE(app.OnShowHint());
  }
}

TEST(KnForm, AFormInAnMdiWindowFillsTheArea)
{
  QMdiArea area;
  area.resize(640, 480);
  area.show();
  // No smart pointer here: the MDI window takes ownership of the form and the area owns that
  // window.
  auto* form = TKForm::CreateForm<TKEditForm>(true);
  QMdiSubWindow* sub = area.addSubWindow(form);
  // An offset and a small size, so that filling the area has to change both position and extent.
  sub->setGeometry(30, 40, 200, 100);
  sub->show();
  form->FillOwnerClientArea();
  EXPECT_EQ(sub->geometry(), QRect(QPoint(0, 0), area.viewport()->size()));
}

TEST(KnForm, DisableOwnerTogglesTheOwnersWindow)
{
  QWidget owner;
  auto* form = TKForm::CreateForm<TKEditForm>(true);
  // The owner on the stack now deletes the form with it, so no explicit delete is needed.
  form->setParent(&owner);
  form->DisableOwner(true);
  EXPECT_FALSE(owner.isEnabled());
  form->DisableOwner(false);
  EXPECT_TRUE(owner.isEnabled());
}

TEST(KnForm, AWindowOfItsOwnStaysUsableWhileItsOwnerIsDisabled)
{
  QWidget owner;
  auto* form = TKForm::CreateForm<TKLogForm>(TKLogForm::TReady::Plain, &owner);
  // Makes the form a window of its own. Qt disables children along with their parent, but a child
  // that is a window can be enabled while the parent stays disabled; an embedded widget cannot.
  form->setWindowFlags(Qt::Dialog);
  auto* button = new QPushButton(form);
  {
    const TKDisabledOwnerGuard guard(*form);
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_TRUE(form->isEnabled());
    // Checked separately, because a button left disabled inside an enabled form would make the
    // window useless.
    EXPECT_TRUE(button->isEnabled());
  }
  // The guard's destructor has run at the end of the block and enabled the owner again, without an
  // explicit call.
  EXPECT_TRUE(owner.isEnabled());
  EXPECT_TRUE(button->isEnabled());
}

TEST(KnForm, TheDisabledOwnerGuardEnablesTheOwnerWhenLeftByAnException)
{
  QWidget owner;
  auto* form = TKForm::CreateForm<TKLogForm>(TKLogForm::TReady::Plain, &owner);
  try
  {
    const TKDisabledOwnerGuard guard(*form);
    // Unwinding destroys the guard before the handler is entered, so the owner is already enabled
    // when the exception is caught.
    throw std::runtime_error("failed while the owner was disabled");
  }
  catch (const std::runtime_error&)
  {
  }
  EXPECT_TRUE(owner.isEnabled());
}

#include "KnFormTest.moc"
