#include "KnAboutDlg.h"

#include "KnMessageDialog.h"
#include "KnModalRunner.h"
#include "KnShellStrings.h"
#include "KnSplashScreen.h"
#include "LithovaVersion.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <memory>

namespace
{
constexpr int HelpContextAbout = 101;
constexpr int ClientWidth = 482;
constexpr int ClientHeight = 314;
constexpr int PictureHeight = 272;
constexpr int ValueGap = 16;

constexpr TSL SAboutCaption = {{"%1 Info", "About %1", "About %1", "A propos de %1", "About %1"}};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, bool bold, const QColor& color)
{
  QLabel* label = MakeIdentityLabel(parent, name, 12, bold, color);
  label->setText(text);
  label->adjustSize();
  return label;
}

QWidget* MakeWhitePanel(QWidget* parent, const char* name, const QRect& geometry)
{
  auto* panel = new QWidget(parent);
  panel->setObjectName(QLatin1String(name));
  SetWhiteBackground(panel);
  panel->setGeometry(geometry);
  return panel;
}
} // namespace

QString AboutVersionText(const TKVersionInfo& info)
{
  const QString kind = ReleaseKindText(info);
  if (kind.isEmpty())
    return info.GetMajorMinorText() + QStringLiteral("  (Build ") + info.GetReleaseBuildText() + u')';
  return QStringLiteral("%1 (%2)").arg(info.GetFileVersion(), kind);
}

QString AboutCopyrightText(const QString& copyright)
{
  const QString prefix = QStringLiteral("Copyright ");
  return copyright.startsWith(prefix) ? copyright.mid(prefix.size()) : copyright;
}

TKAboutDlg::TKAboutDlg(QWidget* parent, const QString& exeName)
  : QDialog(parent), TKForm(this), FExeName(exeName)
{
  setObjectName(QStringLiteral("AboutDlg"));
  SetHelpContext(HelpContextAbout);
  setFixedSize(ClientWidth, ClientHeight);

  FVarnholtImage = new QLabel(this);
  FVarnholtImage->setObjectName(QStringLiteral("VarnholtImage"));
  FVarnholtImage->setAccessibleName(QStringLiteral("Program picture"));
  // Stretches whatever picture is set to 482 by 272, regardless of its proportions.
  FVarnholtImage->setScaledContents(true);
  FVarnholtImage->setGeometry(0, 0, ClientWidth, PictureHeight);

  // Holds the built-in picture for FormShow to copy; FormCreate hides it, so it does not appear at
  // its own small size.
  FVarnholtGeneralImage = new QLabel(this);
  FVarnholtGeneralImage->setObjectName(QStringLiteral("VarnholtGeneralImage"));
  FVarnholtGeneralImage->setScaledContents(true);
  FVarnholtGeneralImage->setGeometry(0, 0, 32, 32);
  FVarnholtGeneralImage->setPixmap(BuiltInGeneralPicture());

  FProgramNameLabel = MakeIdentityLabel(this, "ProgramNameLabel", 19, true, Qt::white);
  FProgramNameLabel->move(49, 49);

  FButtonPanel = MakeWhitePanel(this, "RzPanel2", QRect(0, PictureHeight, ClientWidth, ClientHeight - PictureHeight));
  FOkButton = new QPushButton(QStringLiteral("OK"), FButtonPanel);
  FOkButton->setObjectName(QStringLiteral("OkButton"));
  // 8 from the right edge and centred in height: x is 482 - 8 - 75 = 399, and the panel height of
  // 314 - 272 = 42 gives y = (42 - 25) / 2 = 8.
  FOkButton->setGeometry(ClientWidth - 8 - 75, (FButtonPanel->height() - 25) / 2, 75, 25);
  FOkButton->setDefault(true);
  connect(FOkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });

  // Over the bottom of the picture and the button panel, left of the button.
  FTextPanel = MakeWhitePanel(this, "TextPanel", QRect(0, 208, 329, 98));
  const QColor black(Qt::black);
  FVersionLabel = MakeLabel(FTextPanel, "VersionLabel", QStringLiteral("Version"), true, black);
  FCopyrightLabel = MakeLabel(FTextPanel, "CopyrightLabel", QStringLiteral("Copyright"), true, black);
  FEmailLabel = MakeLabel(FTextPanel, "EmailLabel", QStringLiteral("E-mail"), true, black);
  FTelLabel = MakeLabel(FTextPanel, "TelLabel", QStringLiteral("Tel"), true, black);
  FVersionDataLabel = MakeLabel(FTextPanel, "VersionDataLabel", QStringLiteral("<Version>"), false, black);
  FCopyrightDataLabel = MakeLabel(FTextPanel, "CopyrightDataLabel", QStringLiteral("<CopyRight>"), false, black);
  FEmailDataLabel = MakeLabel(FTextPanel, "EmailDataLabel", QStringLiteral("<e-mail>"), false, black);
  FTelDataLabel = MakeLabel(FTextPanel, "TelDataLabel", QStringLiteral("<phone>"), false, black);
  // The titles get y 8, 32, 56 and 80; FormShow reads these positions back to align the values.
  int y = 8;
  for (QLabel* title : {FVersionLabel, FCopyrightLabel, FEmailLabel, FTelLabel})
  {
    title->move(8, y);
    y += 24;
  }
  FTextPanel->raise();
  FProgramNameLabel->raise();
}

void TKAboutDlg::FormCreate()
{
  TKForm::FormCreate();
  FPictureLoaded = false;
  FVarnholtGeneralImage->hide();
  const QPixmap file = LoadProgramPicture(FExeName.isEmpty() ? QCoreApplication::applicationFilePath() : FExeName);
  if (!file.isNull())
  {
    // With a picture file the program name is not drawn over it; FormShow shows the label again
    // only in the other case.
    FProgramNameLabel->hide();
    FVarnholtImage->setPixmap(file);
    FPictureLoaded = true;
  }
}

void TKAboutDlg::FormShow()
{
  TKForm::FormShow();
  if (!FPictureLoaded)
  {
    // For a sibling product the built-in picture is not copied, and only the name is shown.
    if (!IsShownProductSibling())
      FVarnholtImage->setPixmap(FVarnholtGeneralImage->pixmap());
    FProgramNameLabel->show();
  }
  CenterWindowOnWindow(ApplicationMainWindow(), this);

  int widest = 0;
  for (QLabel* title : {FVersionLabel, FCopyrightLabel, FEmailLabel, FTelLabel})
    widest = std::max(widest, title->fontMetrics().horizontalAdvance(title->text()));
  const TKVersionInfo info = ShownVersionInfo();
  setWindowTitle(LangText(SAboutCaption).arg(info.GetProductName()));
  FProgramNameLabel->setText(info.GetProductName());
  FProgramNameLabel->adjustSize();
  FVersionDataLabel->setText(AboutVersionText(info));
  FCopyrightDataLabel->setText(AboutCopyrightText(info.GetLegalCopyright()));
  FEmailDataLabel->setText(QStringLiteral(LITHOVA_SUPPORT_EMAIL));
  FTelDataLabel->setText(QStringLiteral(LITHOVA_SUPPORT_PHONE));
  // Walked in step with the values below, so both lists must keep the same order and length; each
  // value takes the y of its title.
  const QLabel* titles[] = {FVersionLabel, FCopyrightLabel, FEmailLabel, FTelLabel};
  const QLabel* const* title = titles;
  for (QLabel* value : {FVersionDataLabel, FCopyrightDataLabel, FEmailDataLabel, FTelDataLabel})
  {
    QPalette palette = value->palette();
    palette.setColor(QPalette::WindowText, QColor(91, 102, 99));
    value->setPalette(palette);
    value->adjustSize();
    // The titles start at x 8, which widest leaves out: with a widest title of 60 the titles end
    // at 68 and the values start at 76, a visible gap of 8.
    value->move(widest + ValueGap, (*title++)->y());
  }
}

void TKAboutDlg::UpdateCaptions()
{
  TKForm::UpdateCaptions();
}

void TKAboutDlg::OkButtonClick()
{
  accept();
}

void ShowAboutBox(QWidget* owner)
{
  // The smart pointer frees the dialog even when RunDialog throws.
  const std::unique_ptr<TKAboutDlg> box(TKForm::CreateForm<TKAboutDlg>(owner));
  ModalRunner().RunDialog(*box);
}
