#pragma once
// The splash screen shown while the program starts: the program's picture with its name,
// version and copyright, above the terms-of-use disclaimer. It closes itself 2.5 seconds after
// it was made; a click or a key hides it earlier. A picture "<program>Splash.jpg" next to the
// executable replaces the built-in one, here and in the about box, which shares the texts and
// the picture below.

#include "KnVersionInfo.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QColor;
class QLabel;
class QTimer;

// The version information the two identity windows show: the running program's, else the
// build's own.
TKVersionInfo ShownVersionInfo();
// "Pre-Alpha", "Alpha" or "Development" in the interface language, testing in that order
// with the last match winning; empty for a release.
QString ReleaseKindText(const TKVersionInfo& info);
// "Version 5.1", or "Version 5.1 (Pre-Alpha)" for a release kind.
QString SplashVersionText(const TKVersionInfo& info);
// The program's general picture, drawn by the program itself (482 x 272, dark at the top left
// where the product name is written, white along the bottom where the texts go).
QPixmap BuiltInGeneralPicture();
// The terms of use and the limitation of liability, paragraphs separated by empty lines.
QString DisclaimerText();
// The picture file next to ExeName, loaded; a null pixmap when it is missing or unreadable.
QPixmap LoadProgramPicture(const QString& exeName);
// True when the product is one of the sibling programs (which keep their own picture).
bool IsShownProductSibling();
// A label of the two windows: font Pixels high, bold or not, text in Color.
QLabel* MakeIdentityLabel(QWidget* parent, const char* name, int pixels, bool bold, const QColor& color);
// Widget paints a white background.
void SetWhiteBackground(QWidget* widget);

class TKSplashScreen : public QWidget
{
  Q_OBJECT

public:
  // ExeName: the executable whose picture file is looked for.
  explicit TKSplashScreen(const QString& exeName = QString(), QWidget* parent = nullptr);
  ~TKSplashScreen() override;

  // Picture, texts and layout; shows the window unless suppressed, and paints it at once.
  void FormCreate();
  // "/NS" or "/B" on the command line, in any letter case.
  static bool IsSplashSuppressed();

  // The timer's event: closing frees the window.
  void tmMainTimerTimer();
  // A click on the picture or a text: hidden at once; the timer still frees it.
  void MouseClick();

  QLabel* VarnholtImage() const { return FVarnholtImage; }
  QLabel* VarnholtGeneralImage() const { return FVarnholtGeneralImage; }
  QLabel* ProgramNameLabel() const { return FProgramNameLabel; }
  QLabel* VersionLabel() const { return FVersionLabel; }
  QLabel* CopyrightLabel() const { return FCopyrightLabel; }
  QLabel* WarrantyLabel() const { return FWarrantyLabel; }
  QWidget* MainPanel() const { return FMainPanel; }
  QWidget* DisclaimerPanel() const { return FDisclaimerPanel; }
  QTimer* MainTimer() const { return FMainTimer; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void LayOut();

  QString FExeName;
  QLabel* FVarnholtGeneralImage;
  QLabel* FProgramNameLabel;
  QWidget* FMainPanel;
  QLabel* FVarnholtImage;
  QLabel* FVersionLabel;
  QLabel* FCopyrightLabel;
  QWidget* FDisclaimerPanel;
  QLabel* FWarrantyLabel;
  QTimer* FMainTimer;
};

// The one splash screen; nullptr once it has closed (or when none was made).
TKSplashScreen* GlobalSplashScreen();
// The start-up step: makes the splash screen unless the program is already ending (or runs
// without windows).
void CreateGlobalSplashScreen();
// Frees the splash screen when it is still there.
void FreeGlobalSplashScreen();
