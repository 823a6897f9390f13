/*
 * Matches one soil against the table of characteristic values and, on OK, writes the chosen entry
 * into that soil. The opener loads the table and hands over the soil before the dialog shows.
 * Showing it fills the combo box with the table's candidates for the soil's cohesion and friction
 * angle. OK parses the selected caption back into three table indices, and the free function then
 * copies the stored values and derives the others from them. The soil belongs to the dialog
 * meanwhile, and the opener takes it back only when copying was chosen.
 */
#include "KnMatchMaterialDlg.h"

#include "KnApplication.h"
#include "KnFormatSettings.h"
#include "KnNumUtils.h"
#include "KnSoilList.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

namespace
{

using TTable = TKNEN9997TableCharacValuesSoilProperties;

constexpr int HelpContextMatchMaterial = 208;
constexpr int DialogWidth = 480;
constexpr int Margin = 16;
constexpr int Gap = 8;

// The table's second value of each entry is the one a match copies.
constexpr int MatchWhich = 1;
// Parameter indices as GetValue takes them. They are positions in the table, so they must not be
// renumbered to close the gap at 2, which is not read here.
enum TTableParameter
{
  ParamGamDry = 0,
  ParamGamWet = 1,
  ParamCp = 3,
  ParamCs = 4,
  ParamCc = 5,
  ParamCa = 6,
  ParamCsw = 7,
  ParamE = 8,
  ParamPhi = TTable::ParamPhi,
  ParamCohesion = TTable::ParamCohesion,
  ParamFundrained = 11
};

// The table's mark for a value it does not hold; derived values keep it.
constexpr double Missing = -1.0;
// Divisors this close to zero count as zero, so the derived value becomes Missing instead of a
// huge number or infinity.
constexpr double Tiny = 1e-8;
constexpr double WaterWeight = 9.81;

bool IsMissing(double value)
{
  return value == Missing;
}

QString GeneralNumber(double value)
{
  return FloatToStrF(TKFloatFormat::General, 15, 0, value, DecimalSeparator());
}

} // namespace

// Works in three steps: read the table, derive, then write by name. For example, dry weight 18 and
// wet weight 20 give porosity 2 / 9.81 = 0.204 and void ratio 0.204 / 0.796 = 0.256. With a Csw of
// 0.01, SoilCp becomes 2.3026 * 1.256 / 0.01, about 289, and SoilRRatio 0.01 / 1.256, about
// 0.00796.
void ApplyCharacteristicValues(TKSoil& soil, const TTable& table, int main, int sub, int consistency)
{
  // Every value is read before the soil changes: an index error leaves it as it was.
  const auto value = [&](int param) { return table.GetValue(main, sub, consistency, MatchWhich, param); };
  const double gamDry = value(ParamGamDry);
  const double gamWet = value(ParamGamWet);
  const double cp1 = value(ParamCp);
  const double cs1 = value(ParamCs);
  const double cc = value(ParamCc);
  const double ca = value(ParamCa);
  const double cr = value(ParamCsw);
  const double e = value(ParamE);
  const double phi = value(ParamPhi);
  const double cohesion = value(ParamCohesion);
  const double cu = value(ParamFundrained);
  const int soilType = TTable::MainTypeToSoilType(main);

  const bool porosityMissing = IsMissing(gamWet) || IsMissing(gamDry);
  const double porosity = porosityMissing ? Missing : (gamWet - gamDry) / WaterWeight;
  // A porosity of 1 would divide by zero, so the void ratio is then Missing, and with it SoilCp
  // and both ratios below.
  const double voidRatio = porosityMissing || std::abs(1.0 - porosity) <= Tiny ? Missing : porosity / (1.0 - porosity);
  const bool voidRatioMissing = IsMissing(voidRatio);
  const double cp = voidRatioMissing || IsMissing(cr) || std::abs(cr) <= Tiny
                      ? Missing
                      : std::numbers::ln10 * (1.0 + voidRatio) / cr;
  const bool ratioUndefined = voidRatioMissing || std::abs(1.0 + voidRatio) <= Tiny;
  const double rRatio = ratioUndefined || IsMissing(cr) ? Missing : cr / (1.0 + voidRatio);
  const double cRatio = ratioUndefined || IsMissing(cc) ? Missing : cc / (1.0 + voidRatio);

  // Both soil type names get the same number. SoilCs is set to 0 whatever the table holds, while
  // the table's own Cs value goes to SoilCs1. The modulus is multiplied by 1000 only when present,
  // since -1 would otherwise turn into -1000 and no longer read as missing.
  const std::pair<const char*, double> values[] = {
    {"SoilSoilType", soilType},
    {"SoilBelgianSoilType", soilType},
    {"SoilGamDry", gamDry},
    {"SoilGamWet", gamWet},
    {"SoilCp1", cp1},
    {"SoilCs1", cs1},
    {"SoilCcIndex", cc},
    {"SoilCa", ca},
    {"SoilCrIndex", cr},
    {"SoilEModSoil", IsMissing(e) ? Missing : e * 1000.0},
    {"SoilPhi", phi},
    {"SoilCohesion", cohesion},
    {"SoilCu", cu},
    {"SoilPorosity", porosity},
    {"SoilInitialVoidRatio", voidRatio},
    {"SoilCp", cp},
    {"SoilCs", 0.0},
    {"SoilRRatio", rRatio},
    {"SoilCRatio", cRatio},
  };
  for (const auto& [name, number] : values)
    soil.SetValueByName(QLatin1String(name), SoilTextCurrentVersion, number);
}

TKMatchMaterialDlg::TKMatchMaterialDlg(QWidget* parent) : TKDialog(parent)
{
  setObjectName(QStringLiteral("MatchMaterialDlg"));
  SetHelpContext(HelpContextMatchMaterial);

  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(Margin, Margin, Margin, Gap);
  layout->setSpacing(0);

  FCPhiLabel = new QLabel(ClientArea());
  FCPhiLabel->setObjectName(QStringLiteral("CPhiLabel"));
  FCPhiLabel->setWordWrap(true);
  layout->addWidget(FCPhiLabel);
  layout->addSpacing(Margin);

  FSoiltypeLabel = new QLabel(ClientArea());
  FSoiltypeLabel->setObjectName(QStringLiteral("NENTable1SoiltypeLabel"));
  FSoiltypeLabel->setWordWrap(true);
  layout->addWidget(FSoiltypeLabel);
  layout->addSpacing(Gap);

  FMissingTableLabel = new QLabel(ClientArea());
  FMissingTableLabel->setObjectName(QStringLiteral("MissingTableLabel"));
  FMissingTableLabel->setWordWrap(true);
  FMissingTableLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FMissingTableLabel->hide();
  layout->addWidget(FMissingTableLabel);

  FSoiltypeComboBox = new QComboBox(ClientArea());
  FSoiltypeComboBox->setObjectName(QStringLiteral("NENTable1SoiltypeComboBox"));
  FSoiltypeLabel->setBuddy(FSoiltypeComboBox);
  layout->addWidget(FSoiltypeComboBox);
  layout->addSpacing(Gap);

  FCopyGroupBox = new QGroupBox(ClientArea());
  FCopyGroupBox->setObjectName(QStringLiteral("CopyGroupBox"));
  auto* groupLayout = new QVBoxLayout(FCopyGroupBox);
  groupLayout->setContentsMargins(Gap, Margin, Gap, Gap);
  groupLayout->setSpacing(Gap);
  // Radio buttons with the same parent exclude each other in Qt, so both must stay children of the
  // group box for checking one to clear the other.
  FCopyParametersRadioButton = new QRadioButton(FCopyGroupBox);
  FCopyParametersRadioButton->setObjectName(QStringLiteral("CopyParametersRadioButton"));
  groupLayout->addWidget(FCopyParametersRadioButton);
  FKeepParametersRadioButton = new QRadioButton(FCopyGroupBox);
  FKeepParametersRadioButton->setObjectName(QStringLiteral("KeepParametersRadioButton"));
  groupLayout->addWidget(FKeepParametersRadioButton);
  layout->addWidget(FCopyGroupBox);

  // The height follows the wrapped texts; the width is the dialog's own.
  setFixedWidth(DialogWidth);
}

TKMatchMaterialDlg::~TKMatchMaterialDlg() = default;

void TKMatchMaterialDlg::LoadTable(const QString& fileName)
{
  // Noted before the table is constructed, so SearchedTableFiles still knows the requested name if
  // the constructor throws. In that case FTable keeps what it held before.
  FRequestedTableFile = fileName;
  FTable = std::make_unique<TTable>(fileName);
}

QStringList TKMatchMaterialDlg::SearchedTableFiles() const
{
  // As the table resolves its file: the given or common-files one first, then the program's.
  QStringList files;
  QString first = FRequestedTableFile;
  const QString common = TTable::CommonFilesFolder();
  if (first.isEmpty() && !common.isEmpty())
    first = QDir(common).filePath(TTable::DefaultFileBaseName());
  if (!first.isEmpty())
    files << QDir::cleanPath(first);
  // Both paths go through cleanPath so that the same file, written differently, is listed once.
  const QString program =
    QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(TTable::DefaultFileBaseName()));
  if (!files.contains(program))
    files << program;
  return files;
}

int TKMatchMaterialDlg::GetCopyChoice() const
{
  // Answers only two of the four enum values; with neither button checked the answer is
  // KeepParameters.
  return FCopyParametersRadioButton->isChecked() ? CopyParameters : KeepParameters;
}

void TKMatchMaterialDlg::UpdateCaptions()
{
  TKDialog::UpdateCaptions();
  const QString name = Soil ? Soil->Name() : QString();
  setWindowTitle(QStringLiteral("Match Material: ") + name);
  FSoiltypeLabel->setText(QStringLiteral("When matched with NEN 9997-1, table 1, the most likely soiltype is: "));
  FSoiltypeComboBox->setAccessibleName(QStringLiteral("Most likely soil type"));
  FCopyGroupBox->setAccessibleName(QStringLiteral("Parameters of this material"));
  FCopyParametersRadioButton->setText(QStringLiteral("Copy the NEN parameters only to this material"));
  FKeepParametersRadioButton->setText(QStringLiteral("Keep the current parameters for this material"));
}

void TKMatchMaterialDlg::FormShow()
{
  TKDialog::FormShow();
  const double cohesion = Soil ? Soil->Cohesion() : 0.0;
  const double phi = Soil ? Soil->Phi() : 0.0;
  FCPhiLabel->setText(QStringLiteral("This material has a cohesion of ") + GeneralNumber(cohesion) +
                      QStringLiteral(" kN/m2 and a friction angle of ") + GeneralNumber(phi) +
                      QStringLiteral(" degrees."));
  // Each showing starts from keeping, so pressing OK straight away does not hand a changed soil to
  // the opener.
  FKeepParametersRadioButton->setChecked(true);
  FillCandidates();
  // Must come after FillCandidates, which shows or hides the missing-table label and so changes
  // the height needed.
  adjustSize();
}

// Clears the box first, so showing the dialog again does not pile up entries. A loaded table
// without candidates also disables copying, but the missing-table label stays hidden then.
void TKMatchMaterialDlg::FillCandidates()
{
  FSoiltypeComboBox->clear();
  if (FTable && Soil)
    FSoiltypeComboBox->addItems(FTable->GetCohPhiList(MatchWhich, Soil->Cohesion(), Soil->Phi()));
  FSoiltypeComboBox->setCurrentIndex(FSoiltypeComboBox->count() > 0 ? 0 : -1);
  // Without the table the box stays empty: the dialog says why, and where the file belongs.
  const bool missing = !FTable || !FTable->Loaded();
  if (missing)
  {
    QStringList places;
    for (const QString& file : SearchedTableFiles())
      // A path may wrap after any folder.
      places << QDir::toNativeSeparators(file).replace(u'/', QStringLiteral("/\u200B"));
    FMissingTableLabel->setText(
      QStringLiteral("The table of characteristic values (%1) is missing or empty, so no soil type can be "
                     "matched. The program looks for it here:\n")
        .arg(TTable::DefaultFileBaseName()) +
      places.join(u'\n'));
  }
  FMissingTableLabel->setVisible(missing);
  // Without a candidate there is nothing to copy; keeping is the only choice.
  const bool canCopy = FSoiltypeComboBox->count() > 0;
  FCopyParametersRadioButton->setEnabled(canCopy);
  FSoiltypeComboBox->setEnabled(canCopy);
}

void TKMatchMaterialDlg::OkButtonClick()
{
  // No exception leaves the button's handler: a failure is reported and the dialog stays.
  try
  {
    // The radio buttons play no part here: the soil is changed with KeepParameters as well, and
    // RunMatchMaterialDlg then drops it by answering null.
    const bool copy = FTable && Soil && FSoiltypeComboBox->currentIndex() >= 0;
    int main = 0, sub = 0, consistency = 0;
    if (copy)
      TTable::ParseCombination(FSoiltypeComboBox->currentText(), main, sub, consistency);
    // The caption is parsed before this call, so a parse failure skips the base handling
    // altogether. The soil is changed only after the base has accepted.
    TKDialog::OkButtonClick();
    if (copy && result() == QDialog::Accepted)
      ApplyCharacteristicValues(*Soil, *FTable, main, sub, consistency);
  }
  catch (const std::exception& e)
  {
    // Takes back an Accepted that the base call may already have set before the values failed to
    // apply.
    setResult(0);
    if (Application())
      Application()->HandleException(e);
  }
}

// Takes ownership of the soil. Unless it is returned, it is destroyed with the dialog, so a caller
// that needs the original afterwards must pass a copy.
std::unique_ptr<TKSoil> RunMatchMaterialDlg(std::unique_ptr<TKSoil> soil, QWidget* parent)
{
  const std::unique_ptr<TKMatchMaterialDlg> dlg(TKForm::CreateForm<TKMatchMaterialDlg>(parent));
  dlg->LoadTable();
  dlg->Soil = std::move(soil);
  // The explicit move is needed because Soil is a member, not a local variable, and a unique_ptr
  // cannot be copied.
  if (dlg->ShowModal() == QDialog::Accepted && dlg->GetCopyChoice() == TKMatchMaterialDlg::CopyParameters)
    return std::move(dlg->Soil);
  return nullptr;
}
