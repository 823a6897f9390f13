#pragma once
// MDI child showing the project's dump file.

#include "KnTextView.h"

class TKDumpFileForm : public TKTextView
{
  Q_OBJECT

public:
  explicit TKDumpFileForm(QWidget* parent = nullptr);

  void UpdateCaptions() override;

protected:
  void FormShow() override;
};
