/*
 * Sets the window caption and loads the project's input file whenever FormShow runs.
 */
#include "KnViewInputFileForm.h"

#include "KnGlobals.h"
#include "KnStrings.h"

namespace
{
const TSL SInputFileCaption = {{"Invoerbestand", "Input File", "Eingabedatei", "Fichier d'entrée", "Input File"}};
} // namespace

TKViewInputFileForm::TKViewInputFileForm(QWidget* parent) : TKTextView(parent)
{
  setObjectName(QStringLiteral("ViewInputFileForm"));
  SetHelpContext(190);
}

void TKViewInputFileForm::FormShow()
{
  TKTextView::FormShow();
  setWindowTitle(LangText(SInputFileCaption));
  // Without the application globals there is no name to ask for, so LoadFile gets an empty one.
  LoadFile(HasAppGlobals() ? AppGlobals().GetInputFileName() : QString());
}
