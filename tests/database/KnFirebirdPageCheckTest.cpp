// A local Firebird project whose pages a save would trip on is refused before the engine
// attaches it, and left byte for byte as it was; damage that cannot hurt is let be, and the
// project then reads as it was, saves and opens again.

#include "KnDatabaseUtils.h"
#include "KnSoilDataModule.h"
#include "KnSoilDataModuleTestUtils.h"

#include "KnErrors.h"
#include "KnSoil.h"
#include "KnSoilList.h"
#include "KnStressCurve.h"
#include "KnStressCurveList.h"
#include "KnTestUtils.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

constexpr int PageSize = 4096;
// The page inventory's bits (set: free) follow its header and three counters on page 1.
constexpr int InventoryBits = PageSize + 28;

bool InUse(const QByteArray& file, int page)
{
  return (quint8(file[InventoryBits + page / 8]) & (1 << (page % 8))) == 0;
}

QByteArray WithPage(QByteArray file, int page, char fill)
{
  return file.replace(page * PageSize, PageSize, QByteArray(PageSize, fill));
}

QByteArray Flipped(QByteArray file, int at)
{
  for (int i = at; i < at + 8; ++i)
    file[i] = char(~quint8(file[i]));
  return file;
}

QByteArray WithUse(QByteArray file, int page, bool inUse)
{
  char& bits = file[InventoryBits + page / 8];
  bits = inUse ? char(quint8(bits) & ~(1 << (page % 8))) : char(quint8(bits) | (1 << (page % 8)));
  return file;
}

class KnFirebirdPageCheck : public TKSoilProjectFixture
{
protected:
  QStringList Dump(const QString& path)
  {
    Module().OpenDatabase(path);
    const QStringList rows = DumpDatabase(Module());
    Module().Disconnect();
    return rows;
  }
};

TEST_P(KnFirebirdPageCheck, ADamagedFileIsRefusedAndLeftAsItWasOrShownHarmless)
{
  constexpr int count = 40;
  const QString whole = CreateProject("whole", count);
  const QByteArray good = ReadTestFile(whole);
  ASSERT_EQ(good.size() % PageSize, 0);
  const int pages = good.size() / PageSize;
  int lastInUse = pages - 1;
  while (lastInUse > 0 && !InUse(good, lastInUse))
    --lastInUse;
  // The middle page: the first data page in use from the middle of the file on.
  int middle = pages / 2;
  while (middle < pages && !(InUse(good, middle) && good[middle * PageSize] == char(5)))
    ++middle;
  // What the cases mean holds for this file: it ends in free pages the engine set up ahead.
  ASSERT_LT(middle, lastInUse);
  ASSERT_LE(lastInUse, pages - 3);
  ASSERT_EQ(good[(pages - 1) * PageSize], char(0));
  const QStringList rows = Dump(whole);
  ASSERT_FALSE(rows.isEmpty());

  struct TCase
  {
    const char* Name;
    std::function<QByteArray(const QByteArray&)> Damage;
    // What the refusal says besides that the file is damaged; null for damage that cannot hurt.
    const char* Why;
  };
  const auto cut = [](int bytes) { return [bytes](const QByteArray& file) { return file.left(file.size() - bytes); }; };
  const TCase cases[] = {
    {"cut within a page", cut(100), "not a whole number of pages"},
    {"cut into the pages in use", cut((pages - lastInUse) * PageSize),
      "page inventory counts page"},
    {"page 1 of 0xFF", [](const QByteArray& file) { return WithPage(file, 1, char(0xFF)); },
      "page 1 is of no known type (255)"},
    {"a middle page of 0xFF", [&](const QByteArray& file) { return WithPage(file, middle, char(0xFF)); },
      "of no known type (255)"},
    {"the last page of 0xFF", [&](const QByteArray& file) { return WithPage(file, pages - 1, char(0xFF)); },
      "of no known type (255)"},
    {"page 1 zeroed", [](const QByteArray& file) { return WithPage(file, 1, 0); },
      "page 1 is an empty page, not its first page inventory page"},
    {"a middle page zeroed", [&](const QByteArray& file) { return WithPage(file, middle, 0); },
      "as a data page, but it is an empty page"},
    {"the header page zeroed", [](const QByteArray& file) { return WithPage(file, 0, 0); }, "no valid page size"},
    {"flipped bytes in the header", [](const QByteArray& file) { return Flipped(file, 0); },
      "page 0 is of no known type"},
    {"flipped bytes in the middle", [&](const QByteArray& file) { return Flipped(file, middle * PageSize); },
      "of no known type"},
    {"flipped bytes in a data page's list of records",
      [&](const QByteArray& file) { return Flipped(file, middle * PageSize + 24); }, "places its record 0 outside it"},
    {"a data page counted free", [&](const QByteArray& file) { return WithUse(file, middle, false); },
      "its page inventory counts that page free"},
    {"a page moved",
      [&](const QByteArray& file) {
        return QByteArray(file).replace(middle * PageSize, PageSize, file.mid(2 * PageSize, PageSize));
      },
      "holds page 2"},
    // The engine extends the file ahead of the pages it uses; what lies beyond them is free.
    {"cut by a page", cut(PageSize), nullptr},
    {"flipped bytes at the end", [](const QByteArray& file) { return Flipped(file, file.size() - 8); }, nullptr},
    // A killed program can leave a page marked in use that it never wrote; nothing names it.
    {"a page in use never written", [&](const QByteArray& file) { return WithUse(file, lastInUse + 1, true); },
      nullptr},
  };
  int n = 0;
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Name);
    const QString path = DatabasePath(QString("damaged%1").arg(++n));
    const QByteArray damaged = c.Damage(good);
    ASSERT_NE(damaged, good);
    WriteTestFile(path, damaged);
    if (c.Why)
    {
      EXPECT_TRUE(FirebirdFileDamage(path, true).contains(c.Why)) << FirebirdFileDamage(path, true).toStdString();
      const QString refusal = DamagedOpenRefusal(path);
      EXPECT_TRUE(refusal.contains(c.Why)) << refusal.toStdString();
      EXPECT_EQ(ReadTestFile(path), damaged);
      continue;
    }
    EXPECT_EQ(FirebirdFileDamage(path, true), QString());
    EXPECT_EQ(Dump(path), rows);
    {
      // A save that frees pages, and one that takes new ones.
      auto user = OpenAsUser(path);
      ASSERT_EQ(user->Soils.Count(), count);
      for (int i = 0; i < 10; ++i)
        user->Soils.RemoveAndFree(&user->Soil(SoilName(i)));
      user->Soil(SoilName(20)).SetValueByName("SoilGamDry", SoilTextCurrentVersion, 99.0);
      ASSERT_NO_THROW(user->Save());
      for (int i = 0; i < 10; ++i)
      {
        auto soil = std::make_unique<TKSoil>();
        soil->SetName(QString("New %1").arg(i));
        soil->SetSoilDefinition(&FDefinition);
        soil->SetValueByName("SoilGamDry", SoilTextCurrentVersion, 50.0 + i);
        user->Soils.Append(std::move(soil));
      }
      ASSERT_NO_THROW(user->Save());
    }
    EXPECT_EQ(FirebirdFileDamage(path, true), QString());
    auto reader = OpenAsUser(path);
    EXPECT_EQ(reader->Soils.Count(), count);
    EXPECT_EQ(reader->Soils.FindSoil(SoilName(0)), nullptr);
    EXPECT_EQ(reader->Soil(SoilName(20)).GetValueAsFloat("SoilGamDry", true), 99.0);
    EXPECT_EQ(reader->Soil("New 9").GetValueAsFloat("SoilGamDry", true), 59.0);
  }
  // The whole file opens, and the check finds nothing in it after the saves above.
  auto user = OpenAsUser(whole);
  EXPECT_EQ(user->Soils.Count(), count);
}

INSTANTIATE_TEST_SUITE_P(Firebird, KnFirebirdPageCheck, ::testing::Values(ctInterbase),
  [](const ::testing::TestParamInfo<TKConnectionType>&) { return std::string("Firebird"); });

}  // namespace
