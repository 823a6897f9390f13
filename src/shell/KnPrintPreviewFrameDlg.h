#pragma once
// The print preview of a drawing frame: the frame gets page kind 1's orientation and
// margins while the preview lays out, and its rims are as before once the preview closes.

#include "KnFramePageLayout.h"
#include "KnPrintPreviewDlg.h"

#include <QPointer>

class TUIFrameCtrl;

class TKPrintPreviewFrameDlg : public TKPrintPreviewDlg
{
  Q_OBJECT

public:
  explicit TKPrintPreviewFrameDlg(QWidget* parent = nullptr);

  void SetFrame(TUIFrameCtrl* frame) { FFrame = frame; }
  TUIFrameCtrl* Frame() const { return FFrame; }

  void DrawPage(QPainter& painter, const QRect& box) override;
  void PrepareLayout() override;

protected:
  void FormShow() override;
  void ClosePreview() override;

private:
  QPointer<TUIFrameCtrl> FFrame;
  TKFrameRims FSavedRims;
  bool FRimsSaved = false;
};
