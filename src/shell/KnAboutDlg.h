#pragma once
// The about box of Help > About: the program's picture with its name, the version with its
// release kind, the copyright and how to reach support. The picture file next to the
// executable replaces the built-in picture, as on the splash screen.

#include "KnForm.h"
#include "KnVersionInfo.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// "5.1  (Build 2.12)" (two blanks), or "5.1.402.12 (Pre-Alpha)" for a release kind.
QString AboutVersionText(const TKVersionInfo& info);
// The copyright without a leading "Copyright " ("Copyright 2011 X" gives "2011 X").
QString AboutCopyrightText(const QString& copyright);

class TKAboutDlg : public QDialog, public TKForm
{
  Q_OBJECT

public:
  // ExeName: the executable whose picture file is looked for (the running one when empty).
  explicit TKAboutDlg(QWidget* parent = nullptr, const QString& exeName = QString());

  // True when the picture file was loaded at creation.
  bool PictureLoaded() const { return FPictureLoaded; }

  QLabel* VarnholtImage() const { return FVarnholtImage; }
  QLabel* VarnholtGeneralImage() const { return FVarnholtGeneralImage; }
  QLabel* ProgramNameLabel() const { return FProgramNameLabel; }
  QWidget* TextPanel() const { return FTextPanel; }
  QLabel* VersionLabel() const { return FVersionLabel; }
  QLabel* CopyrightLabel() const { return FCopyrightLabel; }
  QLabel* EmailLabel() const { return FEmailLabel; }
  QLabel* TelLabel() const { return FTelLabel; }
  QLabel* VersionDataLabel() const { return FVersionDataLabel; }
  QLabel* CopyrightDataLabel() const { return FCopyrightDataLabel; }
  QLabel* EmailDataLabel() const { return FEmailDataLabel; }
  QLabel* TelDataLabel() const { return FTelDataLabel; }
  QPushButton* OkButton() const { return FOkButton; }

  void OkButtonClick();
  void UpdateCaptions() override;

protected:
  void FormCreate() override;
  void FormShow() override;

private:
  QString FExeName;
  bool FPictureLoaded = false;
  QLabel* FVarnholtImage;
  QLabel* FVarnholtGeneralImage;
  QLabel* FProgramNameLabel;
  QWidget* FTextPanel;
  QLabel* FVersionLabel;
  QLabel* FCopyrightLabel;
  QLabel* FEmailLabel;
  QLabel* FTelLabel;
  QLabel* FVersionDataLabel;
  QLabel* FCopyrightDataLabel;
  QLabel* FEmailDataLabel;
  QLabel* FTelDataLabel;
  QWidget* FButtonPanel;
  QPushButton* FOkButton;
};

// Help > About: the about box over Owner, shown modally, then freed.
void ShowAboutBox(QWidget* owner);
