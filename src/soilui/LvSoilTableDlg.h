#pragma once
// The product's soil table: the soil material table without OK, Cancel and Help, made to be
// docked into the main window.

#include "KnSoilTableDlg.h"

class TLVSoilTableDlg : public TKSoilTableDlg
{
  Q_OBJECT

public:
  using TKSoilTableDlg::TKSoilTableDlg;

protected:
  void FormCreate() override;
};
