#pragma once
// The message dialog that shows the program's messages (ShowCenteredMessageDlg): plain text,
// centred on the main window (or on the screen while there is none), scrolling when it would
// be taller than the screen. Installed as the message presenter by the widgets start-up step.

#include "KnMessageDlg.h"

#include <QDialog>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

// The main window the dialog is centred on and owned by; it clears itself when the window is
// destroyed.
void SetApplicationMainWindow(QWidget* mainWindow);
QWidget* ApplicationMainWindow();

// Gives Wnd the size it will show with (never larger than the available screen area), then
// moves it centred on ParentWnd, inside that area; centred on the screen when ParentWnd is
// nullptr.
void CenterWindowOnWindow(QWidget* parentWnd, QWidget* wnd);
// Moves a top-level window, shrinking it where it must, so that its frame lies inside the
// available area of the screen that holds most of it (the primary one when none does).
void KeepWindowOnScreen(QWidget* wnd);
// True once the window manager has framed the shown window Wnd and told its frame.
bool IsWindowFrameKnown(const QWidget* wnd);
// The margins the window manager puts round Wnd: its own once known, else the main window's,
// else a typical title bar and border.
QMargins WindowFrameMargins(const QWidget* wnd);
// The available areas of every screen, the primary one first.
QList<QRect> AvailableScreenAreas();

// The dialog itself. Built by the presenter; tests build it directly to look at its layout
// without running it.
class TKMessageDialog : public QDialog
{
  Q_OBJECT

public:
  TKMessageDialog(const TKMessageRequest& request, QWidget* parent = nullptr);

  // Gives the dialog its natural size, or, when that is taller than the screen height minus
  // 100, a scrolling text with the width + 32 (at most the screen width) and that height.
  void FitToScreen(const QRect& screen);
  bool IsScrolling() const { return FScrolling; }
  // The pressed button; the escape answer when closed otherwise; None before either.
  TKMsgButton Result() const { return FResult; }
  QString Text() const;
  // nullptr when the button is not shown.
  QPushButton* Button(TKMsgButton button) const;
  QScrollArea* ScrollArea() const { return FScrollArea; }

public slots:
  void reject() override;

private:
  void ButtonClicked(TKMsgButton button);

  TKMessageRequest FRequest;
  TKMsgButtons FButtons;
  TKMsgButton FResult = TKMsgButton::None;
  QLabel* FTextLabel = nullptr;
  QScrollArea* FScrollArea = nullptr;
  std::vector<std::pair<TKMsgButton, QPushButton*>> FButtonWidgets;
  bool FScrolling = false;
};

// Shows each message in a TKMessageDialog centred on the main window and waits for the answer.
class TKMessageDialogPresenter : public TKMessagePresenter
{
public:
  TKMsgButton Present(const TKMessageRequest& request) override;
};
