#include "KnRowHandOff.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

TEST(KnRowHandOff, RowsAreAppliedInOrderUpToTheFirstThatFails)
{
  struct TCase
  {
    int Rows;
    size_t BatchRows;
    // The row whose apply throws, -1 for none.
    int FailAt;
  };
  const TCase cases[] = {
    {0, 4, -1}, {3, 4, -1}, {4, 4, -1}, {1000, 7, -1}, {3, 4, 1}, {1000, 7, 0}, {1000, 7, 500}, {1000, 7, 999},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.Rows << " rows, " << c.BatchRows << " a batch, failing at " << c.FailAt);
    std::vector<int> applied;
    bool elsewhere = false;
    {
      const std::thread::id reader = std::this_thread::get_id();
      TKRowHandOff<int> handOff(
        [&](const std::vector<int>& rows) {
          elsewhere = elsewhere || std::this_thread::get_id() != reader;
          for (int row : rows)
          {
            if (row == c.FailAt)
              throw std::runtime_error("row " + std::to_string(row));
            applied.push_back(row);
          }
        },
        c.BatchRows);
      for (int i = 0; i < c.Rows && !handOff.Failed(); ++i)
        handOff.Add(i);
      if (c.FailAt < 0)
        EXPECT_NO_THROW(handOff.Finish());
      else
      {
        try
        {
          handOff.Finish();
          ADD_FAILURE() << "finished";
        }
        catch (const std::runtime_error& e)
        {
          EXPECT_EQ(std::string(e.what()), "row " + std::to_string(c.FailAt));
        }
      }
    }
    const int expected = c.FailAt < 0 ? c.Rows : c.FailAt;
    ASSERT_EQ(applied.size(), static_cast<size_t>(expected));
    for (int i = 0; i < expected; ++i)
      ASSERT_EQ(applied[static_cast<size_t>(i)], i);
    // No more rows than one batch: no thread is started for them.
    EXPECT_EQ(elsewhere, static_cast<size_t>(c.Rows) > c.BatchRows);
  }
}

TEST(KnRowHandOff, AReadThatEndsByAnErrorStopsTheWorkerWithoutFinishing)
{
  std::vector<int> applied;
  {
    TKRowHandOff<int> handOff(
      [&](const std::vector<int>& rows) { applied.insert(applied.end(), rows.begin(), rows.end()); }, 3);
    for (int i = 0; i < 100; ++i)
      handOff.Add(i);
  }
  // Whatever was applied is the rows in order from the first.
  for (size_t i = 0; i < applied.size(); ++i)
    ASSERT_EQ(applied[i], static_cast<int>(i));
  EXPECT_LE(applied.size(), 99u);
}

} // namespace
