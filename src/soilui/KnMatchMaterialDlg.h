#pragma once
// Matching one soil material against the table of characteristic soil values: the dialog
// lists the soil types whose cohesion and friction angle lie nearest to the material's and,
// on OK, copies the chosen type's values and the quantities derived from them into its soil.
// The opener decides from GetCopyChoice whether it uses the changed soil.

#include "KnDialog.h"
#include "KnNEN9997TableCharacValuesSoilProperties.h"
#include "KnSoil.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

// Copies the second values (Which 1) of the soil type (Main, Sub, Consistency) into Soil,
// with its soil types and the values derived from them. A value the table does not hold
// stays the table's -1, and so does every value derived from one. Raises ETable1Error for
// indices outside the table.
void ApplyCharacteristicValues(TKSoil& soil, const TKNEN9997TableCharacValuesSoilProperties& table, int main,
                               int sub, int consistency);

class TKMatchMaterialDlg : public TKDialog
{
  Q_OBJECT

public:
  enum TCopyChoice
  {
    KeepParameters = 0,
    CopyParameters = 1,
    // Answered by copy options that this dialog never shows; kept so the numbers stay put.
    CopyIncludingCorrelations = 2,
    CopyAdditionalOnly = 3
  };

  explicit TKMatchMaterialDlg(QWidget* parent = nullptr);
  ~TKMatchMaterialDlg() override;

  // The material; set by the opener before ShowModal, changed on OK.
  std::unique_ptr<TKSoil> Soil;

  // Reads the table of characteristic values (the default file when FileName is empty). The
  // opener calls it before showing the dialog, so an unreadable file is reported before any
  // window opens; a dialog shown without a table offers no candidates.
  void LoadTable(const QString& fileName = QString());
  const TKNEN9997TableCharacValuesSoilProperties* Table() const { return FTable.get(); }

  int GetCopyChoice() const;

  QLabel* CPhiLabel() const { return FCPhiLabel; }
  QLabel* SoiltypeLabel() const { return FSoiltypeLabel; }
  // Shown when the table could not be read: it is missing, and where the program looks.
  QLabel* MissingTableLabel() const { return FMissingTableLabel; }
  // The files the program tried for the table, in the order it tries them.
  QStringList SearchedTableFiles() const;
  QComboBox* SoiltypeComboBox() const { return FSoiltypeComboBox; }
  QGroupBox* CopyGroupBox() const { return FCopyGroupBox; }
  QRadioButton* CopyParametersRadioButton() const { return FCopyParametersRadioButton; }
  QRadioButton* KeepParametersRadioButton() const { return FKeepParametersRadioButton; }

protected:
  void FormShow() override;
  void UpdateCaptions() override;
  void OkButtonClick() override;

private:
  void FillCandidates();

  QLabel* FCPhiLabel;
  QLabel* FSoiltypeLabel;
  QLabel* FMissingTableLabel;
  QString FRequestedTableFile;
  QComboBox* FSoiltypeComboBox;
  QGroupBox* FCopyGroupBox;
  QRadioButton* FCopyParametersRadioButton;
  QRadioButton* FKeepParametersRadioButton;
  std::unique_ptr<TKNEN9997TableCharacValuesSoilProperties> FTable;
};

// The match of the soil table: loads the table (ETable1Error, before any window opens, for
// a file that cannot be read), shows the dialog with Soil and answers the matched soil when
// the user chose to copy the parameters, else null. The dialog is released on every path.
std::unique_ptr<TKSoil> RunMatchMaterialDlg(std::unique_ptr<TKSoil> soil, QWidget* parent);
