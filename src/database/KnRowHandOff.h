#pragma once
// Rows read on one thread and applied, in the order read, on another: a large read then costs
// about what the engine takes to give the rows, since applying them overlaps fetching the next.
//
// Rows go over in batches. A read of no more than one batch applies its rows on the calling
// thread when it finishes and starts no thread. The apply function runs on one thread at a
// time, batch after batch; what it touches must not be touched by the reading thread until
// Finish returns.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

template <typename Row>
class TKRowHandOff
{
public:
  using TApply = std::function<void(const std::vector<Row>&)>;

  explicit TKRowHandOff(TApply apply, size_t batchRows = DefaultBatchRows)
    : FApply(std::move(apply)), FBatchRows(batchRows > 0 ? batchRows : 1)
  {
    FFilling.reserve(FBatchRows);
  }
  // A read that ends by an error leaves the rows not yet applied unapplied.
  ~TKRowHandOff() { Stop(); }
  TKRowHandOff(const TKRowHandOff&) = delete;
  TKRowHandOff& operator=(const TKRowHandOff&) = delete;

  template <typename... Args>
  void Add(Args&&... args)
  {
    // A full batch goes over only when a row follows it.
    if (FFilling.size() >= FBatchRows)
      HandOver();
    FFilling.emplace_back(std::forward<Args>(args)...);
  }
  // Applying a row threw: rows read from now on will not be applied.
  bool Failed() const { return FFailed.load(std::memory_order_relaxed); }
  // Applies every row added and waits until they are; throws what applying threw, for the
  // first row it threw at. Rows added after Finish are not applied.
  void Finish()
  {
    if (FFinished)
      return;
    if (!FWorker.joinable())
    {
      FFinished = true;
      std::vector<Row> rows = std::move(FFilling);
      FFilling.clear();
      if (!rows.empty())
        FApply(rows);
      return;
    }
    if (!FFilling.empty())
      HandOver();
    FFinished = true;
    {
      std::lock_guard lock(FMutex);
      FNoMore = true;
    }
    FChanged.notify_all();
    FWorker.join();
    if (FError)
      std::rethrow_exception(FError);
  }

  static constexpr size_t DefaultBatchRows = 4096;

private:
  // Batches handed over and not yet applied: enough to keep the worker busy while the reader
  // fills the next, few enough to hold little memory.
  static constexpr size_t MaxWaiting = 2;
  // Batches in turn: an applied batch is filled again only after the others, once the
  // applying thread's cache has let go of it. Filled at once, the reader would wait on that
  // cache for every line it writes (a read of 1,000 materials took some 5% longer).
  static constexpr size_t RingBatches = 16;

  TApply FApply;
  size_t FBatchRows;
  std::vector<Row> FFilling;
  std::thread FWorker;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<std::vector<Row>> FWaiting;
  // Applied batches, kept for the reader to fill again, the longest applied first.
  std::deque<std::vector<Row>> FSpare;
  size_t FBatchesMade = 1;
  bool FNoMore = false;
  bool FFinished = false;
  std::exception_ptr FError;
  std::atomic<bool> FFailed{false};

  void HandOver()
  {
    if (FFinished)
    {
      FFilling.clear();
      return;
    }
    if (!FWorker.joinable())
      FWorker = std::thread([this] { Work(); });
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [this] { return FWaiting.size() < MaxWaiting || FError; });
    if (FError)
    {
      FFilling.clear();
      return;
    }
    FWaiting.push_back(std::move(FFilling));
    if (FSpare.empty() || FBatchesMade < RingBatches)
    {
      FFilling = std::vector<Row>();
      FFilling.reserve(FBatchRows);
      ++FBatchesMade;
    }
    else
    {
      FFilling = std::move(FSpare.front());
      FSpare.pop_front();
    }
    lock.unlock();
    FChanged.notify_all();
  }

  void Work()
  {
    for (;;)
    {
      std::vector<Row> rows;
      {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return !FWaiting.empty() || FNoMore; });
        if (FWaiting.empty())
          return;
        rows = std::move(FWaiting.front());
        FWaiting.pop_front();
      }
      // A reader waiting for room hands over its batch now, not once this one is applied.
      FChanged.notify_all();
      try
      {
        FApply(rows);
      }
      catch (...)
      {
        {
          std::lock_guard lock(FMutex);
          FError = std::current_exception();
          FWaiting.clear();
        }
        FFailed.store(true, std::memory_order_relaxed);
        FChanged.notify_all();
        return;
      }
      rows.clear();
      {
        std::lock_guard lock(FMutex);
        FSpare.push_back(std::move(rows));
      }
      FChanged.notify_all();
    }
  }

  void Stop()
  {
    if (!FWorker.joinable())
      return;
    {
      std::lock_guard lock(FMutex);
      FWaiting.clear();
      FNoMore = true;
    }
    FChanged.notify_all();
    FWorker.join();
  }
};
