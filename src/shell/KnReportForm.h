#pragma once
// MDI child showing the project's plain-text report file.

#include "KnTextView.h"

class TKReportForm : public TKTextView
{
  Q_OBJECT

public:
  explicit TKReportForm(QWidget* parent = nullptr);

protected:
  void FormShow() override;
};
