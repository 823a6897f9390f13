/*
 * Lets the base dialog build itself, then hides its button panel.
 */
#include "LvSoilTableDlg.h"

void TLVSoilTableDlg::FormCreate()
{
  TKSoilTableDlg::FormCreate();
  SetButtonPanelVisible(false);
}
