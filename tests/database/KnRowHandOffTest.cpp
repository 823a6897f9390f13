#include "KnRowHandOff.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <stdexcept>
#include <thread>
#include <utility>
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
    // Batches that hold whole groups of cache lines and a part of one.
    {1000, 100, -1}, {47, 100, -1}, {1000, 64, 530},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.Rows << " rows, " << c.BatchRows << " a batch, failing at " << c.FailAt);
    std::vector<int> applied;
    bool elsewhere = false;
    {
      const std::thread::id reader = std::this_thread::get_id();
      TKRowHandOff<int> handOff(
        [&](std::span<const int> rows) {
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

// A row that says when it is dropped unapplied: rows are only ever built in place in their
// batch, so a row's destructor runs when its batch is cleared, after it was applied or not.
struct TKTrackedRow
{
  explicit TKTrackedRow(int value, std::function<void(int)>* dropped) : Value(value), Dropped(dropped) {}
  ~TKTrackedRow()
  {
    if (Dropped)
      (*Dropped)(Value);
  }
  TKTrackedRow(const TKTrackedRow&) = delete;
  TKTrackedRow& operator=(const TKTrackedRow&) = delete;
  TKTrackedRow(TKTrackedRow&& other) noexcept : Value(other.Value), Dropped(std::exchange(other.Dropped, nullptr)) {}
  TKTrackedRow& operator=(TKTrackedRow&&) = delete;

  int Value;
  std::function<void(int)>* Dropped;
};

TEST(KnRowHandOff, AReadThatEndsByAnErrorStopsTheWorkerWithoutFinishing)
{
  constexpr size_t batchRows = 3;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> applied;
  bool waitingDropped = false;
  bool timedOut = false;
  // Rows of the batches handed over after the first.
  std::function<void(int)> dropped = [&](int value) {
    if (value < static_cast<int>(batchRows) || value >= static_cast<int>(3 * batchRows))
      return;
    std::lock_guard lock(mutex);
    waitingDropped = true;
    changed.notify_all();
  };
  {
    TKRowHandOff<TKTrackedRow> handOff(
      [&](std::span<const TKTrackedRow> rows) {
        std::unique_lock lock(mutex);
        for (const TKTrackedRow& row : rows)
          applied.push_back(row.Value);
        // The first batch is applied until the read has ended: the two batches handed over
        // meanwhile are then waiting. (The time-out only keeps a broken stop from hanging.)
        if (rows.front().Value == 0)
          timedOut = !changed.wait_for(lock, std::chrono::seconds(30), [&] { return waitingDropped; });
      },
      batchRows);
    // Three batches handed over (the first being applied, two waiting) and a fourth filling.
    for (int i = 0; i < static_cast<int>(4 * batchRows) - 1; ++i)
      handOff.Add(i, &dropped);
    // The read ends here by an error, without Finish.
  }
  EXPECT_FALSE(timedOut) << "the waiting batches were not dropped";
  // Only the batch being applied when the read ended was applied.
  EXPECT_EQ(applied, (std::vector<int>{0, 1, 2}));
}

} // namespace
