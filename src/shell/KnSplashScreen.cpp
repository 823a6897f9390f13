#include "KnSplashScreen.h"

#include "KnApplication.h"
#include "KnCommandLine.h"
#include "KnGlobals.h"
#include "KnShellStrings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace
{
// A guarded pointer: it becomes null when the splash is deleted, whether by its own closing or by
// FreeGlobalSplashScreen.
QPointer<TKSplashScreen> GSplashScreen;

constexpr int SplashWidth = 484;
// Only the starting height; LayOut sets the final one.
constexpr int SplashHeight = 575;
// Two pixels less than the window, which leaves an edge of one pixel on both sides with the
// picture at x = 1.
constexpr int PictureWidth = 482;
constexpr int PictureHeight = 272;
constexpr int CloseAfterMs = 2500;
constexpr int DisclaimerMargin = 8;

// The top of a soil layer across the picture: a gentle wave around Base, lifted by Lift
// between the two feet of the embankment.
double LayerTop(double x, double base, double lift, double wave, double phase)
{
  // The rise goes from 0 at x = 250 to 1 at 315, stays 1 up to 395 and is back at 0 at 460. With a
  // lift of 58, x = 282.5 gives a rise of 0.5 and a top 29 pixels higher. The lift is subtracted
  // because y grows downwards.
  constexpr double toeLeft = 250, crestLeft = 315, crestRight = 395, toeRight = 460;
  double rise = 0;
  if (x > toeLeft && x < crestLeft)
    rise = (x - toeLeft) / (crestLeft - toeLeft);
  else if (x >= crestLeft && x <= crestRight)
    rise = 1;
  else if (x > crestRight && x < toeRight)
    rise = (toeRight - x) / (toeRight - crestRight);
  return base - lift * rise + wave * std::sin(x / 37.0 + phase);
}

QPainterPath LayerPath(double base, double lift, double wave, double phase, double bottom)
{
  QPainterPath path;
  path.moveTo(0, LayerTop(0, base, lift, wave, phase));
  // The last point of the wave is at x = 480, since 484 would pass the width of 482; the outline
  // then goes to the lower right corner.
  for (int x = 4; x <= PictureWidth; x += 4)
    path.lineTo(x, LayerTop(x, base, lift, wave, phase));
  path.lineTo(PictureWidth, bottom);
  path.lineTo(0, bottom);
  path.closeSubpath();
  return path;
}
} // namespace

TKVersionInfo ShownVersionInfo()
{
  // Without global version information an empty object is used, so callers need no test of their
  // own.
  return HasGlobalVersionInfo() ? GlobalVersionInfo() : TKVersionInfo();
}

QString ReleaseKindText(const TKVersionInfo& info)
{
  // The tests are not exclusive: a later match replaces an earlier one, so development wins over
  // alpha and alpha over pre-alpha. Empty means that no kind is shown.
  QString kind;
  if (info.IsPreAlphaVersion())
    kind = LangText(SReleasePreAlpha);
  if (info.IsAlphaVersion())
    kind = LangText(SReleaseAlpha);
  if (info.IsDevelopmentVersion())
    kind = LangText(SReleaseDevelopment);
  return kind;
}

QString SplashVersionText(const TKVersionInfo& info)
{
  const QString kind = ReleaseKindText(info);
  if (kind.isEmpty())
    return QStringLiteral("Version ") + info.GetMajorMinorText();
  // A number text "21.1" with the kind "Alpha" gives "Version 21.1 (Alpha)".
  return QStringLiteral("Version %1 (%2)").arg(info.GetMajorMinorText(), kind);
}

QPixmap BuiltInGeneralPicture()
{
  QPixmap picture(PictureWidth, PictureHeight);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  constexpr int bandTop = 204;

  QLinearGradient sky(0, 0, 0, bandTop);
  sky.setColorAt(0, QColor(22, 44, 60));
  sky.setColorAt(1, QColor(52, 96, 112));
  painter.fillRect(QRect(0, 0, PictureWidth, bandTop), sky);

  // A cross-section through an embankment on layered ground.
  painter.setClipRect(QRect(0, 0, PictureWidth, bandTop));
  struct TLayer
  {
    double Base, Lift, Wave, Phase;
    QColor Color;
  };
  const TLayer layers[] = {
    {150, 58, 1.5, 0.0, QColor(201, 164, 104)}, // embankment sand
    {160, 10, 2.5, 1.3, QColor(122, 98, 66)},   // clay
    {176, 4, 3.0, 2.1, QColor(74, 58, 44)},     // peat
    {192, 0, 2.0, 0.6, QColor(214, 196, 150)},  // deep sand
  };
  // Each layer is filled down to the lower edge of the band and covers part of the one before, so
  // the array has to run from the top layer to the deepest.
  for (const TLayer& layer : layers)
  {
    painter.setPen(QPen(layer.Color.darker(125), 1.2));
    painter.setBrush(layer.Color);
    // The path ends two pixels below the clip rectangle, which keeps its lower outline out of
    // sight.
    painter.drawPath(LayerPath(layer.Base, layer.Lift, layer.Wave, layer.Phase, bandTop + 2));
  }
  // Grains in the sand, always the same.
  QRandomGenerator grains(19);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(150, 118, 70));
  // The area between the tops of the first two layers. The numbers repeat their entries in the
  // array above and have to change along with them.
  const QPainterPath sand = LayerPath(150, 58, 1.5, 0.0, 200) - LayerPath(160, 10, 2.5, 1.3, 200);
  for (int i = 0; i < 420; ++i)
  {
    // x runs from 0 to 481 and y from 90 to 199. Points outside the sand are dropped, so 420 is an
    // upper limit for the grains drawn.
    const QPointF grain(grains.bounded(PictureWidth), 90 + grains.bounded(110));
    if (sand.contains(grain))
      painter.drawEllipse(grain, 0.9, 0.9);
  }
  // A piezometric line over the ground.
  painter.setPen(QPen(QColor(120, 190, 230), 1.6, Qt::DashLine));
  painter.drawLine(QPointF(0, 146), QPointF(PictureWidth, 142));
  // The stripe lies below the clip rectangle and would not appear while clipping is on.
  painter.setClipping(false);

  painter.fillRect(QRect(0, bandTop, PictureWidth, 3), QColor(91, 102, 99));
  return picture;
}

QString DisclaimerText()
{
  // A longer text makes the window taller, because LayOut measures the label that holds it.
  return QStringLiteral(
    "Terms of use. This program is a tool for qualified engineers. Its results depend on the data entered and "
    "on the assumptions of its models; check them with your own judgement before you rely on them in a "
    "design.\n\n"
    "The program and its documentation are provided as they are, without any warranty that they suit a "
    "particular purpose or are free of errors.\n\n"
    "Limitation of liability. As far as the law allows, the makers of this program are not liable for any "
    "direct or indirect damage, loss of data or loss of profit that arises from its use or from being unable "
    "to use it.");
}

QPixmap LoadProgramPicture(const QString& exeName)
{
  const QString file = TKGlobals::GetSplashPictureFileName(exeName);
  QPixmap picture;
  // A missing file and one that cannot be loaded both leave the pixmap null, which FormCreate
  // tests.
  if (QFileInfo(file).isFile())
    picture.load(file);
  return picture;
}

bool IsShownProductSibling()
{
  // Without the application globals the program does not count as a sibling.
  return HasAppGlobals() && AppGlobals().IsSiblingProgram();
}

QLabel* MakeIdentityLabel(QWidget* parent, const char* name, int pixels, bool bold, const QColor& color)
{
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  QFont font;
  // Set in pixels, like the positions of the labels, so the text keeps its proportion to the
  // layout whatever the font resolution of the screen.
  font.setPixelSize(pixels);
  font.setBold(bold);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

void SetWhiteBackground(QWidget* widget)
{
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::white);
  widget->setPalette(palette);
  // A plain child widget does not paint its palette background by itself; without this the parent
  // would show through.
  widget->setAutoFillBackground(true);
}

// --- Splash screen ------------------------------------------------------------------------------

TKSplashScreen::TKSplashScreen(const QString& exeName, QWidget* parent)
  : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
    FExeName(exeName.isEmpty() ? QCoreApplication::applicationFilePath() : exeName)
{
  setObjectName(QStringLiteral("SplashScreen"));
  // Closing deletes the object, so it has to be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  // Lets the window take the keyboard focus, which keyPressEvent depends on.
  setFocusPolicy(Qt::StrongFocus);
  SetWhiteBackground(this);
  resize(SplashWidth, SplashHeight);

  // Stays hidden and only stores the built-in picture until FormCreate copies it to the visible
  // label.
  FVarnholtGeneralImage = new QLabel(this);
  FVarnholtGeneralImage->setObjectName(QStringLiteral("VarnholtGeneralImage"));
  FVarnholtGeneralImage->setScaledContents(true);
  FVarnholtGeneralImage->setGeometry(0, 0, 32, 32);
  FVarnholtGeneralImage->setPixmap(BuiltInGeneralPicture());
  FVarnholtGeneralImage->hide();

  FMainPanel = new QWidget(this);
  FMainPanel->setObjectName(QStringLiteral("MainPanel"));
  SetWhiteBackground(FMainPanel);
  FMainPanel->setGeometry(rect());

  FVarnholtImage = new QLabel(FMainPanel);
  FVarnholtImage->setObjectName(QStringLiteral("VarnholtImage"));
  FVarnholtImage->setAccessibleName(QStringLiteral("Program picture"));
  FVarnholtImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The height of 0 holds until LayOut knows the picture.
  FVarnholtImage->setGeometry(1, 1, PictureWidth, 0);

  FVersionLabel = MakeIdentityLabel(FMainPanel, "VersionLabel", 16, true, Qt::gray);
  FVersionLabel->setGeometry(8, 221, 321, 20);
  FCopyrightLabel = MakeIdentityLabel(FMainPanel, "CopyrightLabel", 12, false, Qt::gray);
  FCopyrightLabel->move(8, 249);

  FDisclaimerPanel = new QWidget(FMainPanel);
  FDisclaimerPanel->setObjectName(QStringLiteral("DisclaimerPanel"));
  SetWhiteBackground(FDisclaimerPanel);
  FWarrantyLabel = MakeIdentityLabel(FDisclaimerPanel, "WarrantyLabel", 12, false, Qt::black);
  FWarrantyLabel->setWordWrap(true);
  FWarrantyLabel->setText(DisclaimerText());

  // The name is written on the picture, so it lies above the panel that holds the picture.
  FProgramNameLabel = MakeIdentityLabel(this, "ProgramNameLabel", 19, true, Qt::white);
  FProgramNameLabel->move(49, 49);
  FProgramNameLabel->raise();

  // These filters catch clicks on the labels independently of the application-wide filter, which
  // is installed only when the splash is shown.
  for (QLabel* clickable : {FVarnholtImage, FVersionLabel, FCopyrightLabel, FProgramNameLabel})
    clickable->installEventFilter(this);

  FMainTimer = new QTimer(this);
  FMainTimer->setObjectName(QStringLiteral("tmMainTimer"));
  FMainTimer->setInterval(CloseAfterMs);
  connect(FMainTimer, &QTimer::timeout, this, [this] { tmMainTimerTimer(); });
  // The time counts from construction, not from showing. It also runs when the splash is
  // suppressed, and then removes the window that was never shown.
  FMainTimer->start();
}

TKSplashScreen::~TKSplashScreen() = default;

bool TKSplashScreen::IsSplashSuppressed()
{
  return HasCommandLineSwitch(QStringLiteral("/NS")) || HasCommandLineSwitch(QStringLiteral("/B"));
}

void TKSplashScreen::FormCreate()
{
  FVarnholtGeneralImage->hide();
  const QPixmap file = LoadProgramPicture(FExeName);
  if (!file.isNull())
  {
    FProgramNameLabel->hide();
    FVarnholtImage->setPixmap(file);
  }
  else
  {
    // A sibling program keeps the picture of its own form.
    if (!IsShownProductSibling())
      FVarnholtImage->setPixmap(FVarnholtGeneralImage->pixmap());
    FProgramNameLabel->show();
  }

  const TKVersionInfo info = ShownVersionInfo();
  FProgramNameLabel->setText(info.GetProductName());
  FProgramNameLabel->adjustSize();
  FCopyrightLabel->setText(info.GetLegalCopyright());
  FCopyrightLabel->adjustSize();
  FVersionLabel->setText(SplashVersionText(info));

  // Needs the picture to be set already, and comes before show so that the window appears at its
  // final size and place.
  LayOut();
  if (!IsSplashSuppressed())
  {
    show();
    raise();
    repaint();
    // Watches every window that is shown while the splash stays up (see eventFilter).
    qApp->installEventFilter(this);
  }
  // Painted before start-up goes on.
  TKApplication::ProcessMessages();
}

void TKSplashScreen::LayOut()
{
  const QPixmap picture = FVarnholtImage->pixmap();
  // The built-in picture is 272 high, so the terms start at 274. A text height of 150 would give a
  // panel of 2 * 8 + 150 = 166 and a window of 440.
  const int pictureHeight = picture.isNull() ? 0 : picture.height();
  FVarnholtImage->setGeometry(1, 1, PictureWidth, pictureHeight);
  const int top = pictureHeight + 2;
  const int labelWidth = SplashWidth - 2 * DisclaimerMargin;
  // The height for a given width is meaningful because word wrap is on; the width is 484 - 16 =
  // 468.
  FWarrantyLabel->setGeometry(DisclaimerMargin, DisclaimerMargin, labelWidth, FWarrantyLabel->heightForWidth(labelWidth));
  const int panelHeight = 2 * FWarrantyLabel->y() + FWarrantyLabel->height();
  FDisclaimerPanel->setGeometry(0, top, SplashWidth, panelHeight);
  setFixedSize(SplashWidth, top + panelHeight);
  FMainPanel->setGeometry(rect());
  // Has to follow setFixedSize, since the centre of the window's own rectangle is subtracted to
  // get its upper left corner.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TKSplashScreen::tmMainTimerTimer()
{
  FMainTimer->stop();
  // Also works on a window already hidden by a click or key, and is what finally deletes it.
  close();
}

void TKSplashScreen::MouseClick()
{
  hide();
}

void TKSplashScreen::keyPressEvent(QKeyEvent* event)
{
  // Any key hides the splash; accepting the event keeps it from being passed on.
  hide();
  event->accept();
}

bool TKSplashScreen::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::Show && watched != this && watched->isWidgetType())
  {
    // A window that waits for an answer (the agreement, a message) never lies under the
    // splash, which stays on top.
    const auto* window = static_cast<QWidget*>(watched);
    // Only modal top-level windows hide the splash; child widgets and ordinary windows leave it
    // up. The show event itself is passed on in each case.
    if (window->isWindow() && window->windowModality() != Qt::NonModal)
      hide();
    return false;
  }
  // isAncestorOf limits this to widgets inside the splash, so clicks in other windows go through.
  // The widget test comes before the cast, because the application-wide filter also sees objects
  // that are not widgets.
  if (event->type() == QEvent::MouseButtonPress && watched != qApp && watched->isWidgetType() &&
      isAncestorOf(static_cast<QWidget*>(watched)))
  {
    MouseClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

TKSplashScreen* GlobalSplashScreen()
{
  // Null before creation, after deletion and when CreateGlobalSplashScreen returned early.
  return GSplashScreen.data();
}

void CreateGlobalSplashScreen()
{
  // Widgets need a QApplication; with a plain QCoreApplication there is no splash at all.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return;
  // No splash appears when the program has already been told to end.
  if (Application() && Application()->Terminated())
    return;
  // Assigned before FormCreate, which processes events, so code run by them can already find the
  // splash.
  GSplashScreen = new TKSplashScreen();
  GSplashScreen->FormCreate();
}

void FreeGlobalSplashScreen()
{
  // The pointer is null when the timer has already removed the splash, and deleting null does
  // nothing. Otherwise the deletion also ends the event filters and the timer.
  delete GSplashScreen.data();
}
