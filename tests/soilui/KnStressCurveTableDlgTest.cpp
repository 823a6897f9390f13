/*
 * Tests the editor of a single stress curve: its grid, its chart and the title block of its
 * printed page. Show loads points into the dialog's curve and then embeds the dialog, which fills
 * the grid and plans the chart. From there the tests move data between grid and curve, switch the
 * pseudo values off, or render the page into an image. SetUp has to assign the parameter keys
 * before the dialog is shown.
 */
#include "KnCompanyData.h"
#include "KnFormatSettings.h"
#include "KnSoilTableTestUtils.h"
#include "KnStressCurveTableDlg.h"
#include "KnUIFrameCtrl.h"
#include "KnWidgetTestUtils.h"
#include "NumEdit.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

class KnStressCurveTableDlgTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Window.resize(1000, 420);
    auto* layout = new QVBoxLayout(&Window);
    Panel = new QWidget(&Window);
    layout->addWidget(Panel);
    Dlg = TKForm::CreateForm<TKStressCurveTableDlg>();
    TKStressCurveTableController& table = Dlg->CurveTable();
    table.FirstKey = DefaultSigmaKey;
    // One key for each value column, in the order of the grid: tau, characteristic, mean.
    table.ValueKeys = {DefaultTauKey, DefaultTauCharacteristicKey, DefaultTauMeanKey};
  }
  void TearDown() override { delete Dlg; }
  // The curve must be complete before embedding, since showing the dialog is what brings the
  // points into the grid.
  void Show(const TStressPointArray& points, int tests = 0)
  {
    Dlg->Curve().SetPointCount(int(points.size()));
    for (int i = 0; i < int(points.size()); ++i)
      Dlg->Curve().SetPoint(i, points[size_t(i)]);
    Dlg->Curve().SetNumberOfTests(tests);
    EmbedTableDlgInPanel(Dlg, Panel);
    ActivateForTest(&Window);
    QApplication::processEvents();
  }

  TKTestLanguageScope English;
  TKSoilProjectScope Project;
  QWidget Window;
  QWidget* Panel = nullptr;
  TKStressCurveTableDlg* Dlg = nullptr;
};

} // namespace

TEST_F(KnStressCurveTableDlgTest, TheGridAndTheCurveRoundTripWithEitherSeparator)
{
  const TStressPointArray points = {{0, 1.5, 1.25, 1.75}, {10, 6.5, 6, 7}, {20.5, 12, 11, 13}};
  Dlg->CurveTable().UseNumberOfTests = true;
  Show(points, 7);
  // The number of tests travels through the edit, which stays hidden.
  EXPECT_FALSE(Dlg->BottomPanel()->isVisible());
  for (QChar separator : {u'.', u','})
  {
    // The guard lasts for one pass. The grid is filled again after the switch because its cell
    // texts contain the separator: 20.5 becomes "20.50" or "20,50".
    TKDecimalSeparatorGuard guard(separator);
    Dlg->CurveTable().FillGrid();
    const TKGridModel& grid = Dlg->Table().Grid();
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.CellText(StressColumnSigma, 3), QStringLiteral("20") + separator + QStringLiteral("50"));
    EXPECT_EQ(Dlg->NumberOfTestsNumEdit()->Value(), 7.0);
    // A cell typed with the other separator reads the same.
    Dlg->Table().Grid().SetCellText(StressColumnTau, 1, separator == u'.' ? QStringLiteral("1,5") : QStringLiteral("1.5"));
    // Emptied so that the points and the number of tests compared below can come from nowhere but
    // the grid and the edit. The cell just typed means 1.5 in either notation, the value it had
    // before, so all points must match.
    Dlg->Curve().SetPointCount(0);
    Dlg->Curve().SetNumberOfTests(0);
    Dlg->CurveTable().GridToCurve();
    EXPECT_EQ(Dlg->Curve().Points(), points) << QString(separator).toStdString();
    EXPECT_EQ(Dlg->Curve().NumberOfTests(), 7);
  }
}

TEST_F(KnStressCurveTableDlgTest, PseudoValuesOffHidesTheirColumnsAndCurvesButKeepsTheValues)
{
  Show({{0, 1, 0.5, 1.5}, {10, 10, 9, 12}});
  EXPECT_EQ(Dlg->ChartPlan().Series.size(), 3u);
  Dlg->SetPseudoValues(false);
  EXPECT_TRUE(Dlg->TableTopGrid()->isColumnHidden(StressColumnCharacteristic - 1));
  EXPECT_TRUE(Dlg->TableTopGrid()->isColumnHidden(StressColumnMean - 1));
  EXPECT_EQ(Dlg->ChartPlan().Series.size(), 1u);
  // Stores the grid while two of its columns are hidden; their 9 and 12 must survive.
  Dlg->CurveTable().StoreGrid();
  EXPECT_EQ(Dlg->Curve().GetPoint(1), (TStressPoint{10, 10, 9, 12}));
}

TEST_F(KnStressCurveTableDlgTest, OnePointClearsTheChartAndLeavesPrintingOn)
{
  Show({{5, 3, 3, 3}});
  EXPECT_EQ(Dlg->Table().Grid().Rows(), 1);
  EXPECT_LE(Dlg->CurveChart()->DisplayList().Count(), 0);
  EXPECT_TRUE(Dlg->PrintButton()->isEnabled());
}

TEST_F(KnStressCurveTableDlgTest, TheTitleBlockShowsThePostalCodeWithoutCityAndBlanksForEmptyCells)
{
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("CompanyData.set"));
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Name2, City and some other entries are left empty on purpose. An empty entry must show as a
  // single space, and the postal code must stand alone without a trailing gap for the city.
  file.write("[Company Data]\r\nName1=Geo Co\r\nName2=\r\nAddress=Dyke 1\r\nPostalCode=1234 AB\r\nCity=\r\n"
             "Telephone=555\r\nTelefax=\r\nEmail=\r\nLogoFileName=\r\n");
  file.close();
  GlobalCompanyData().ReadFromIniFile(ini);
  Show({{0, 1, 1, 1}, {10, 5, 5, 5}});
  Dlg->FillTitleBlock();
  const TUIFrameCtrl& frame = *Dlg->AreaFrame();
  EXPECT_EQ(frame.Text(QStringLiteral("Text11a")), QStringLiteral("Geo Co"));
  EXPECT_EQ(frame.Text(QStringLiteral("Text11b")), QStringLiteral(" "));
  EXPECT_EQ(frame.Text(QStringLiteral("Text11d")), QStringLiteral("1234 AB"));
  EXPECT_EQ(frame.Text(QStringLiteral("Text11e1")), QStringLiteral("Phone"));
  EXPECT_EQ(frame.Text(QStringLiteral("Text11f2")), QStringLiteral(" "));
  EXPECT_EQ(frame.Text(QStringLiteral("Text32a")), QStringLiteral("Annex"));
  // The page with the chart, as a printer would get it.
  QImage reference(QSize(1000, 700), QImage::Format_RGB32);
  // The reference image takes the place of the printer as the device the page is made for.
  const QImage page = Dlg->AreaFrame()->PageImage(&reference, true, 72);
  ASSERT_FALSE(page.isNull());
  int dark = 0;
  // Looks at every second pixel in both directions, about a quarter of the page, and counts the
  // dark ones. More than 100 shows that something was drawn, without tying the test to an exact
  // picture.
  for (int y = 0; y < page.height(); y += 2)
    for (int x = 0; x < page.width(); x += 2)
      dark += qGray(page.pixel(x, y)) < 128;
  EXPECT_GT(dark, 100);
}
