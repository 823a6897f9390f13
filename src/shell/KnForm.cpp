/*
 * Turns the show, close and deactivate events of a form's widget into calls of its handlers, and
 * queues two hooks that run from the event loop after creation and after a show. Showing refreshes
 * help keyword, translation and captions before its hook is posted. The hint code swaps handlers
 * on the application object; the handlers it puts back are shared by all forms, so
 * SaveApplicationHintHandlers has to run before a form shows its own hint. Arrow keys move between
 * edits along Qt's focus chain.
 */
#include "KnForm.h"

#include "KnCommandLine.h"
#include "KnFormTranslator.h"
#include "KnHelpFile.h"
#include "KnLanguageRepository.h"
#include "KnMessageDialog.h"
#include "KnProgramSettings.h"
#include "KnUtils.h"
#include "NumEdit.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

// Watches the form's own widget for the events that run its handlers; also the context of
// its queued hooks, so they are dropped with the form.
class TKFormEvents : public QObject
{
public:
  explicit TKFormEvents(TKForm* form) : FForm(form) {}

  // The result is false on every path, so the widget still gets its events. The filter runs before
  // the widget's own handlers: FormClose has finished when closeEvent starts.
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched != FForm->FWidget)
      return false;
    switch (event->type())
    {
      case QEvent::Show:
        if (!event->spontaneous())
          FForm->FormShow();
        break;
      case QEvent::Close:
        FForm->FormClose();
        break;
      case QEvent::WindowDeactivate:
        FForm->FormDeactivate();
        break;
      default:
        break;
    }
    return false;
  }

private:
  TKForm* FForm;
};

namespace
{
// One pair for the program rather than one per form, so whichever form drops its hint puts the
// same handlers back.
TKApplication::THintHandler GSavedOnHint;
TKApplication::TShowHintHandler GSavedOnShowHint;

// A widget with a focus proxy is passed over, because setFocus on it would land on the proxy.
bool CanTakeTabFocus(const QWidget* widget)
{
  return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
         !widget->focusProxy();
}
} // namespace

TKForm::TKForm(QWidget* formWidget)
  : FWidget(formWidget)
  , FEvents(new TKFormEvents(this))
{
  FWidget->installEventFilter(FEvents);
}

// The widget must still exist here. It does when TKForm is named after the QWidget among the
// bases, because bases are destroyed in reverse order.
TKForm::~TKForm()
{
  if (FHintActive)
    RestoreHintHandlers();
  // The widget outlives this part of the object: it must not reach the form any more.
  FWidget->removeEventFilter(FEvents);
  delete FEvents;
}

TKForm* TKForm::FormOf(QObject* object)
{
  // The dynamic_cast crosses from the QWidget base to TKForm, which qobject_cast cannot do since
  // TKForm is no QObject.
  for (QObject* o = object; o; o = o->parent())
    if (o->isWidgetType())
      if (auto* form = dynamic_cast<TKForm*>(static_cast<QWidget*>(o)))
        return form;
  return nullptr;
}

// --- Handlers ------------------------------------------------------------------------------------

void TKForm::FormCreate()
{
  FIsBatch = false;
  FIsShown = false;
  FArrowKeyNavigation = true;
  // Posted before a later show can post its own hook to the same receiver, so AfterCreate runs
  // before AfterShow.
  QMetaObject::invokeMethod(FEvents, [this] { AfterCreate(); }, Qt::QueuedConnection);
}

void TKForm::FormShow()
{
  // The keyword comes from the title as it stands before Translate and UpdateCaptions of this
  // show.
  FHelpKeyword = MakeHelpKeyword(FWidget->windowTitle());
  FSavedName = FWidget->objectName().isEmpty() ? QString::fromLatin1(FWidget->metaObject()->className())
                                              : FWidget->objectName();
  Translate();
  // Running after Translate, it lets a form's own texts replace those of the language file.
  UpdateCaptions();
  QMetaObject::invokeMethod(FEvents, [this] { RunAfterShow(); }, Qt::QueuedConnection);
}

void TKForm::FormClose()
{
  TKApplication* app = Application();
  if (!app)
    return;
  if (GSavedOnHint)
    app->SetOnHint(GSavedOnHint);
  if (GSavedOnShowHint)
    app->SetOnShowHint(GSavedOnShowHint);
  else if (FHintActive)
    app->SetOnShowHint({}); // nothing was saved: at least no handler of a closed form stays
  FHintActive = false;
}

void TKForm::FormDeactivate()
{
  SetHintText(QString());
}

void TKForm::FormKeyDown(QKeyEvent* event)
{
  const int key = event->key();
  if ((key == Qt::Key_Down || key == Qt::Key_Up) && FArrowKeyNavigation)
  {
    QWidget* active = ActiveControl();
    if (active && IsEditControl(active) && (active->focusPolicy() & Qt::TabFocus))
      if (QWidget* next = FindNextEditControl(key == Qt::Key_Down))
        next->setFocus(key == Qt::Key_Down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  }
  else if (key == Qt::Key_F1)
  {
    // F1 has this one route: the compiled help's context topic, else the keyword topic.
    if (HasGlobalHelpFile())
    {
      TKHelpFile& help = GlobalHelpFile();
      if (help.ChmExists())
        help.ShowContextHelp(FHelpContext);
      else if (help.HlpExists())
        help.ShowTopic(FHelpContext, FHelpKeyword);
    }
  }
  else if (key == Qt::Key_F11 && HasCommandLineSwitch(QStringLiteral("/F11")))
  {
    // The key toggles the title: "Soil" becomes "Name=SoilForm; ID=125 - Soil", and the next press
    // keeps what follows the first " - ", which is "Soil" again.
    const QString caption = FWidget->windowTitle();
    if (caption.startsWith(QLatin1String("Name=")))
    {
      const qsizetype dash = caption.indexOf(QLatin1String(" - "));
      if (dash >= 0)
        FWidget->setWindowTitle(caption.mid(dash + 3));
    }
    else
      FWidget->setWindowTitle(QStringLiteral("Name=%1; ID=%2 - %3").arg(FSavedName).arg(FHelpContext).arg(caption));
  }
}

bool TKForm::FormHelp(bool& callHelp)
{
  if (HasGlobalHelpFile() && GlobalHelpFile().ChmExists())
  {
    callHelp = true;
    return true;
  }
  return false;
}

void TKForm::PreviewKeyPress(QKeyEvent* event)
{
  FormKeyDown(event);
}

// --- Virtual operations ----------------------------------------------------------------------------

void TKForm::DoShowHint(QString& hintStr, bool& canShow, TKHintInfo& info)
{
  Q_UNUSED(canShow);
  if (!FHintControl)
  {
    // The control went away while its hint was set: the form's hint ends.
    RestoreHintHandlers();
    return;
  }
  // The pointer must lie inside the control: for a width of 100, x from 0 to 99 counts. Outside it
  // hintStr keeps the text it came with.
  const QPoint pos = FHintControl->mapFromGlobal(QCursor::pos());
  if (pos.x() >= 0 && pos.x() < FHintControl->width() && pos.y() >= 0 && pos.y() < FHintControl->height())
  {
    hintStr = FHintText;
    info.ReshowTimeout = 500;
  }
}

void TKForm::AfterCreate()
{
}

void TKForm::AfterShow()
{
  FIsShown = true;
  // A window that grew while it was laid out, or was placed where a screen used to be, is
  // brought back whole onto a screen.
  if (FWidget && FWidget->isWindow() && FWidget->isVisible() &&
      !(FWidget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
  {
    KeepWindowOnScreen(FWidget);
    // The window manager may tell the frame a moment later: look once more then.
    if (!IsWindowFrameKnown(FWidget))
      QTimer::singleShot(300, FWidget, [widget = FWidget] { KeepWindowOnScreen(widget); });
  }
}

void TKForm::Translate()
{
  if (!IsLanguageRepositoryActive())
    return;
  const TKLanguageRepository& repository = GlobalLanguageRepository();
  TranslateFormCaption(repository, FWidget);
  for (QObject* component : FWidget->findChildren<QObject*>())
    for (const char* property : {"Caption", "Hint", "Items"})
      TranslateComponentProperty(repository, component, QLatin1String(property));
}

void TKForm::UpdateCaptions()
{
}

void TKForm::DataToControls()
{
}

void TKForm::ControlsToData()
{
}

bool TKForm::ValidateNumEdits()
{
  for (TNumEdit* edit : FWidget->findChildren<TNumEdit*>())
  {
    // Hidden and disabled edits are skipped, since they could not take the focus that a failed
    // check hands over.
    if (!edit->isVisible() || !edit->isEnabled())
      continue;
    if (!edit->Validate())
    {
      edit->setFocus(Qt::OtherFocusReason);
      edit->selectAll();
      return false;
    }
  }
  return true;
}

bool TKForm::ReservedTrueHook()
{
  return true;
}

bool TKForm::CanCopyToClipboard() const
{
  return false;
}

bool TKForm::CanPrint() const
{
  return false;
}

bool TKForm::CanPreview() const
{
  return false;
}

bool TKForm::CanExport() const
{
  return false;
}

// --- Operations -------------------------------------------------------------------------------------

void TKForm::FillOwnerClientArea()
{
  auto* subWindow = qobject_cast<QMdiSubWindow*>(FWidget->parentWidget());
  QMdiArea* area = subWindow ? subWindow->mdiArea() : nullptr;
  if (area)
    subWindow->setGeometry(QRect(QPoint(0, 0), area->viewport()->size()));
}

void TKForm::RestoreOrShow()
{
  if (FWidget->isMinimized())
  {
    FWidget->showNormal();
    return;
  }
  FWidget->show();
  FWidget->raise();
  FWidget->activateWindow();
}

// The application's focus counts when it lies inside the form. Otherwise the focus child
// remembered by the form is used, so a form in an inactive window can still have an active
// control. isAncestorOf is false for the form itself, so the form is never its own active control.
QWidget* TKForm::ActiveControl() const
{
  QWidget* focus = QApplication::focusWidget();
  if (focus && FWidget->isAncestorOf(focus))
    return focus;
  focus = FWidget->focusWidget();
  return focus && FWidget->isAncestorOf(focus) ? focus : nullptr;
}

QWidget* TKForm::FindNextEditControl(bool goForward) const
{
  QWidget* start = ActiveControl();
  if (!start)
    return nullptr;
  QWidget* widget = start;
  // The chain is a ring; the count only guards against a broken one.
  for (int steps = 0; steps < 100000; ++steps)
  {
    widget = goForward ? widget->nextInFocusChain() : widget->previousInFocusChain();
    // Back at the start means that no other edit was found; the caller then sets the focus where
    // it already is.
    if (!widget || widget == start)
      return start;
    if (FWidget->isAncestorOf(widget) && CanTakeTabFocus(widget) && IsEditControl(widget))
      return widget;
  }
  return start;
}

bool TKForm::IsEditControl(const QWidget* widget)
{
  if (!widget)
    return false;
  if (qobject_cast<const QLineEdit*>(widget))
  {
    // Spin boxes and combo boxes hold their line edit as a direct child. Up and Down change the
    // value there and must not leave the field.
    const QWidget* parent = widget->parentWidget();
    return !qobject_cast<const QAbstractSpinBox*>(parent) && !qobject_cast<const QComboBox*>(parent);
  }
  return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

void TKForm::SetHintText(const QString& text)
{
  FHintText = text;
  TKApplication* app = Application();
  if (!app)
    return;
  if (!FHintText.isEmpty() && FHintControl)
  {
    app->SetOnHint({});
    // The handler holds this form, so it must be taken off before the form goes; the destructor
    // does that while FHintActive is set.
    app->SetOnShowHint([this](QString& hintStr, bool& canShow, TKHintInfo& info) { DoShowHint(hintStr, canShow, info); });
    FHintActive = true;
  }
  else
    RestoreHintHandlers();
}

void TKForm::RestoreHintHandlers()
{
  if (TKApplication* app = Application())
  {
    app->SetOnHint(GSavedOnHint);
    app->SetOnShowHint(GSavedOnShowHint);
  }
  FHintActive = false;
}

void TKForm::SaveApplicationHintHandlers()
{
  if (TKApplication* app = Application())
  {
    GSavedOnHint = app->OnHint();
    GSavedOnShowHint = app->OnShowHint();
  }
}

void TKForm::DisableOwner(bool disable)
{
  QWidget* parent = FWidget->parentWidget();
  if (!parent)
    return;
  parent->window()->setEnabled(!disable);
  if (disable && FWidget->isWindow())
    FWidget->setEnabled(true);
}

TKDisabledOwnerGuard::TKDisabledOwnerGuard(TKForm& form)
{
  // The owner's window is remembered at the start, so it is enabled again even if the form has
  // gone or changed its parent by then. The QPointer turns null if the window itself is destroyed.
  if (QWidget* parent = form.FormWidget()->parentWidget())
    FOwner = parent->window();
  form.DisableOwner(true);
}

TKDisabledOwnerGuard::~TKDisabledOwnerGuard()
{
  if (FOwner)
    FOwner->setEnabled(true);
}

bool TKForm::IsLanguageRepositoryActive()
{
  return HasGlobalProgramSettings() && GlobalProgramSettings().IsLanguageFileLoaded() &&
         HasGlobalLanguageRepository();
}

void TKForm::HoldAfterShow()
{
  FAfterShowHeld = true;
}

void TKForm::ReleaseAfterShow()
{
  FAfterShowHeld = false;
  if (FAfterShowPending)
  {
    // Cleared before the call, so that a release made within AfterShow does not run it a second
    // time.
    FAfterShowPending = false;
    AfterShow();
  }
}

void TKForm::RunAfterShow()
{
  if (FAfterShowHeld)
  {
    // Several shows during a hold set the same flag, so they lead to one AfterShow.
    FAfterShowPending = true;
    return;
  }
  AfterShow();
}
