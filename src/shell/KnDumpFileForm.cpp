/*
 * A text view that loads the project's dump file whenever its FormShow runs.
 */
#include "KnDumpFileForm.h"

#include "KnGlobals.h"
#include "KnStrings.h"

namespace
{
const TSL SDumpFileCaption = {{"Dumpbestand", "Dump File", "Dump-Datei", "Fichier de vidage", "Dump File"}};
} // namespace

TKDumpFileForm::TKDumpFileForm(QWidget* parent) : TKTextView(parent)
{
  setObjectName(QStringLiteral("DumpFileForm"));
  setWindowTitle(QStringLiteral("Dumpfile"));
  SetHelpContext(118);
}

void TKDumpFileForm::FormShow()
{
  TKTextView::FormShow();
  // The name is asked for at each showing, not stored; without application globals the view gets
  // an empty name.
  LoadFile(HasAppGlobals() ? AppGlobals().GetDumpFileName() : QString());
}

void TKDumpFileForm::UpdateCaptions()
{
  TKTextView::UpdateCaptions();
  setWindowTitle(LangText(SDumpFileCaption));
}
