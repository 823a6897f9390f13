/*
 * Shows the report file in a text view, setting the caption and loading the file again on every
 * show, with an empty name without application globals.
 */
#include "KnReportForm.h"

#include "KnGlobals.h"
#include "KnStrings.h"

namespace
{
const TSL SReportCaption = {{"Rapport", "Report", "Bericht", "Rapport", "Report"}};
} // namespace

TKReportForm::TKReportForm(QWidget* parent) : TKTextView(parent)
{
  setObjectName(QStringLiteral("ReportForm"));
  SetHelpContext(168);
}

void TKReportForm::FormShow()
{
  TKTextView::FormShow();
  setWindowTitle(LangText(SReportCaption));
  LoadFile(HasAppGlobals() ? AppGlobals().GetReportFileName() : QString());
}
