#pragma once
// MDI child showing the project's input file.

#include "KnTextView.h"

class TKViewInputFileForm : public TKTextView
{
  Q_OBJECT

public:
  explicit TKViewInputFileForm(QWidget* parent = nullptr);

protected:
  void FormShow() override;
};
