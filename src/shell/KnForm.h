#pragma once
// The base of every window of the program, mixed into a QWidget, QDialog or QMainWindow:
//
//   class TKSoilForm : public QWidget, public TKForm
//   {
//   public:
//     explicit TKSoilForm(QWidget* parent = nullptr) : QWidget(parent), TKForm(this) { ...build widgets... }
//   protected:
//     void FormCreate() override { TKForm::FormCreate(); ...second phase... }
//     void UpdateCaptions() override { TKForm::UpdateCaptions(); ...five-language texts... }
//   };
//   TKSoilForm* form = TKForm::CreateForm<TKSoilForm>(parent);
//
// It gives every window the same keys (Up/Down between edits, F1 help, F11 shows the form's
// name), a help keyword from its caption, the caption hook UpdateCaptions run on every show,
// range checks of its numeric edits, a hint bound to one control, and the two queued hooks
// AfterCreate (once, after the creation chain) and AfterShow (after each show).

#include "KnApplication.h"

#include <QPointer>
#include <QString>
#include <utility>

class QKeyEvent;
class QObject;
class QWidget;
class TKFormEvents;

class TKForm
{
public:
  // FormWidget: the widget this form is (the object that mixes TKForm in).
  explicit TKForm(QWidget* formWidget);
  virtual ~TKForm();
  TKForm(const TKForm&) = delete;
  TKForm& operator=(const TKForm&) = delete;

  // Constructs T with Args (the constructor builds the widgets), then runs its FormCreate.
  template <class T, class... TArgs>
  static T* CreateForm(TArgs&&... args)
  {
    T* form = new T(std::forward<TArgs>(args)...);
    static_cast<TKForm*>(form)->FormCreate();
    return form;
  }
  // The form that Object is or lies in (the nearest up its parents); nullptr when none.
  static TKForm* FormOf(QObject* object);

  QWidget* FormWidget() const { return FWidget; }

  bool IsBatch() const { return FIsBatch; }
  void SetIsBatch(bool value) { FIsBatch = value; }
  bool IsShown() const { return FIsShown; }
  bool ArrowKeyNavigation() const { return FArrowKeyNavigation; }
  void SetArrowKeyNavigation(bool value) { FArrowKeyNavigation = value; }
  QString HelpKeyword() const { return FHelpKeyword; }
  QString SavedName() const { return FSavedName; }
  QWidget* HintControl() const { return FHintControl.data(); }
  QString HintText() const { return FHintText; }
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int value) { FHelpContext = value; }
  // The form sees each key press before its controls (on by default); delivery goes on.
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool value) { FKeyPreview = value; }

  // --- Overridable operations ------------------------------------------------------------------
  // The show-hint handler while the form's own hint is active.
  virtual void DoShowHint(QString& hintStr, bool& canShow, TKHintInfo& info);
  // Once, queued after FormCreate has returned.
  virtual void AfterCreate();
  // Queued after each show (held while HoldAfterShow is in force); sets IsShown.
  virtual void AfterShow();
  // Translates caption, hints and item lists when a language file is loaded.
  virtual void Translate();
  // Assigns the form's texts in the interface language; overrides call the inherited first.
  virtual void UpdateCaptions();
  virtual void DataToControls();
  virtual void ControlsToData();
  // Range check of every numeric edit that can take the focus, in child order; the first that
  // fails gets the focus with its text selected and False is returned.
  virtual bool ValidateNumEdits();
  virtual bool ReservedTrueHook();
  virtual bool CanCopyToClipboard() const;
  virtual bool CanPrint() const;
  virtual bool CanPreview() const;
  virtual bool CanExport() const;

  // --- Operations ---------------------------------------------------------------------------
  // A form inside an MDI sub-window makes that sub-window fill the MDI area's viewport.
  void FillOwnerClientArea();
  // A minimised form is restored; any other is shown and brought forward.
  void RestoreOrShow();
  // The next (previous) edit after the active control in the form's focus chain, wrapping;
  // the active control itself when there is no other; nullptr without an active control.
  QWidget* FindNextEditControl(bool goForward) const;
  QWidget* ActiveControl() const;
  void SetHintControl(QWidget* control) { FHintControl = control; }
  // A non-empty text with a hint control makes the form show the text over that control.
  void SetHintText(const QString& text);
  // Keeps the application's hint handlers as they are now (the main window, once).
  static void SaveApplicationHintHandlers();
  // Enables the owner's window exactly when Disable is false. A form that is a window of its
  // own stays usable: disabling a window would disable the windows it owns as well.
  void DisableOwner(bool disable);
  static bool IsLanguageRepositoryActive();

  // While held, a due AfterShow waits; ReleaseAfterShow then runs it once. Start-up holds it
  // so that a ready step that pumps messages or shows a dialog cannot run it early.
  void HoldAfterShow();
  void ReleaseAfterShow();
  bool IsAfterShowHeld() const { return FAfterShowHeld; }

  // Called by the application's key preview with each key press meant for this form.
  void PreviewKeyPress(QKeyEvent* event);

  // True for the controls Up/Down moves between: line edits (numeric ones included) and the
  // multi-line edits; not the editors inside spin boxes and combo boxes.
  static bool IsEditControl(const QWidget* widget);

protected:
  // Second phase of creation, run by CreateForm once the widgets exist.
  virtual void FormCreate();
  // Non-spontaneous show events only: restoring a minimised window shows nothing new.
  virtual void FormShow();
  virtual void FormClose();
  virtual void FormDeactivate();
  virtual void FormKeyDown(QKeyEvent* event);
  // With a compiled help file the platform shows the context topic: CallHelp set, handled.
  virtual bool FormHelp(bool& callHelp);

private:
  friend class TKFormEvents;
  void RunAfterShow();
  void RestoreHintHandlers();

  QWidget* FWidget;
  TKFormEvents* FEvents;
  bool FIsBatch = false;
  bool FIsShown = false;
  bool FArrowKeyNavigation = true;
  QString FHelpKeyword;
  QString FSavedName;
  QPointer<QWidget> FHintControl;
  QString FHintText;
  bool FHintActive = false;
  int FHelpContext = 125;
  bool FKeyPreview = true;
  bool FAfterShowHeld = false;
  bool FAfterShowPending = false;
};

// Keeps the owner's window of a form disabled for its lifetime (the form stays usable) and
// enables that window again on every path.
class TKDisabledOwnerGuard
{
public:
  explicit TKDisabledOwnerGuard(TKForm& form);
  ~TKDisabledOwnerGuard();
  TKDisabledOwnerGuard(const TKDisabledOwnerGuard&) = delete;
  TKDisabledOwnerGuard& operator=(const TKDisabledOwnerGuard&) = delete;

private:
  QPointer<QWidget> FOwner;
};
