#pragma once
// The "Program Info" window: a status text of the installation, shown modally in a window
// of its own size. It closes itself when the text is empty.

#include "KnTextView.h"

class QPushButton;

class TKProgramStatusTextView : public TKTextView
{
  Q_OBJECT

public:
  explicit TKProgramStatusTextView(QWidget* parent = nullptr);
  ~TKProgramStatusTextView() override;

  // Set by the creator before showing.
  QString StatusFileName;

  QWidget* BottomPanel() const { return FBottomPanel; }
  QPushButton* OkButton() const { return FOkButton; }
  // Escape and closing end with OK: the OK button is also the cancel button.
  void reject() override;

protected:
  void FormCreate() override;
  void FormShow() override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* FBottomPanel;
  QPushButton* FOkButton;
};
