#pragma once
// Rows read on one thread and applied, in the order read, on another: a large read then costs
// about what the engine takes to give the rows, since applying them overlaps fetching the next.
//
// Rows go over in batches. A read of no more than one batch applies its rows on the calling
// thread when it finishes and starts no thread. The apply function runs on one thread at a
// time, batch after batch; what it touches must not be touched by the reading thread until
// Finish returns.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <span>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Room for the rows of a batch: it starts on a cache line, and a row's room is left as it is
// until the row is written there.
template <typename T>
struct TKBatchAllocator
{
  using value_type = T;
  static constexpr std::align_val_t Alignment{64};

  TKBatchAllocator() = default;
  template <typename U>
  TKBatchAllocator(const TKBatchAllocator<U>&) noexcept
  {
  }
  T* allocate(size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), Alignment)); }
  void deallocate(T* place, size_t) noexcept { ::operator delete(place, Alignment); }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args)
  {
    if constexpr (sizeof...(Args) == 0)
      ::new (static_cast<void*>(place)) U;
    else
      ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const TKBatchAllocator<U>&) const noexcept
  {
    return true;
  }
};

template <typename Row>
class TKRowHandOff
{
public:
  using TApply = std::function<void(std::span<const Row>)>;

  explicit TKRowHandOff(TApply apply, size_t batchRows = DefaultBatchRows)
    : FApply(std::move(apply)), FBatchRows(batchRows > 0 ? batchRows : 1)
  {
    Ready(FFilling);
  }
  // A read that ends by an error leaves the rows not yet applied unapplied.
  ~TKRowHandOff() { Stop(); }
  TKRowHandOff(const TKRowHandOff&) = delete;
  TKRowHandOff& operator=(const TKRowHandOff&) = delete;

  template <typename... Args>
  void Add(Args&&... args)
  {
    // A full batch goes over only when a row follows it.
    if (FFilled >= FBatchRows)
      HandOver();
    if constexpr (Streamed)
    {
      FStaged.Rows[FFilled % StagedRows] = Row{std::forward<Args>(args)...};
      // A group goes once the next is whole too: its rows are written by then, and are read
      // back at once rather than waited for.
      if (++FFilled % GroupRows == 0 && FFilled >= StagedRows)
        Stream(FFilled - StagedRows);
    }
    else
    {
      FFilling.emplace_back(std::forward<Args>(args)...);
      ++FFilled;
    }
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
      TBatch rows = Seal();
      if (!rows.empty())
        FApply(rows);
      return;
    }
    if (FFilled > 0)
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
  // Rows that are plain bytes go into room left unfilled, whole cache lines at a time, past
  // the reader's cache (Stream); others are built in place.
  static constexpr bool Streamed = std::is_trivially_copyable_v<Row> && std::is_default_constructible_v<Row> &&
                                   alignof(Row) <= 64;
  using TBatch = std::conditional_t<Streamed, std::vector<Row, TKBatchAllocator<Row>>, std::vector<Row>>;
  // The fewest rows that fill whole cache lines.
  static constexpr size_t LineBytes = 64;
  static constexpr size_t GroupRows = LineBytes / std::gcd(sizeof(Row), LineBytes);
  static constexpr size_t StagedRows = 2 * GroupRows;

  // Batches handed over and not yet applied: enough to keep the worker busy while the reader
  // fills the next, few enough to hold little memory.
  static constexpr size_t MaxWaiting = 2;
  // Batches in turn: an applied batch is filled again only after the others, once the
  // applying thread's cache has let go of it. Filled at once, the reader would wait on that
  // cache for every line it writes (a read of 1,000 materials took some 5% longer).
  static constexpr size_t RingBatches = 16;
  // How long the applying thread looks for the next batch before it sleeps. A reader hands
  // one over well within that, and waking a sleeping thread costs the reader more than the
  // looking costs: with every batch a wake-up, a read of 1,000 materials took some 3% longer.
  static constexpr std::chrono::microseconds LookBeforeSleep{500};

  TApply FApply;
  size_t FBatchRows;
  TBatch FFilling;
  // Rows in the batch being filled.
  size_t FFilled = 0;
  // The rows of the last two groups of lines, kept here until they go to the batch.
  struct alignas(LineBytes) TKStaged
  {
    Row Rows[StagedRows];
  };
  struct TKNothingStaged
  {
  };
  std::conditional_t<Streamed, TKStaged, TKNothingStaged> FStaged;
  std::thread FWorker;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<TBatch> FWaiting;
  // Applied batches, kept for the reader to fill again, the longest applied first.
  std::deque<TBatch> FSpare;
  size_t FBatchesMade = 1;
  // Batches handed over, and taken by the applying thread (which alone counts them).
  std::atomic<size_t> FHandedOver{0};
  size_t FTaken = 0;
  std::atomic<bool> FNoMore{false};
  bool FFinished = false;
  std::exception_ptr FError;
  std::atomic<bool> FFailed{false};

  // A batch made ready to be filled: all its room at hand when its rows are streamed.
  void Ready(TBatch& batch) const
  {
    if constexpr (Streamed)
      batch.resize(FBatchRows);
    else
      batch.reserve(FBatchRows);
  }

  // The batch filled so far, its rows all written; the reader starts an empty one.
  TBatch Seal()
  {
    TBatch rows = std::move(FFilling);
    FFilling = TBatch();
    if constexpr (Streamed)
    {
      for (size_t row = FFilled >= GroupRows ? (FFilled / GroupRows - 1) * GroupRows : 0; row < FFilled; ++row)
        std::memcpy(static_cast<void*>(rows.data() + row), &FStaged.Rows[row % StagedRows], sizeof(Row));
      rows.resize(FFilled);
#if defined(__x86_64__)
      // Streamed rows reach the other thread only once written out.
      _mm_sfence();
#endif
    }
    FFilled = 0;
    return rows;
  }

  // The staged group written to its place past the reader's cache, in whole lines: the
  // applying thread reads it next, and a line that thread holds would otherwise have to be
  // taken back from it before the reader could write the line again (a read of 1,000
  // materials took some 3% longer). Lines written in part would cost more than they save.
  void Stream(size_t first)
  {
    Row* place = FFilling.data() + first;
    const Row* group = FStaged.Rows + first % StagedRows;
#if defined(__x86_64__)
    constexpr size_t pieces = GroupRows * sizeof(Row) / sizeof(__m128i);
    const auto* from = reinterpret_cast<const __m128i*>(group);
    auto* to = reinterpret_cast<__m128i*>(place);
    for (size_t i = 0; i < pieces; ++i)
      _mm_stream_si128(to + i, _mm_load_si128(from + i));
#else
    std::memcpy(static_cast<void*>(place), group, GroupRows * sizeof(Row));
#endif
  }

  void HandOver()
  {
    if (FFinished)
    {
      FFilling.clear();
      FFilled = 0;
      Ready(FFilling);
      return;
    }
    if (!FWorker.joinable())
      FWorker = std::thread([this] { Work(); });
    TBatch rows = Seal();
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [this] { return FWaiting.size() < MaxWaiting || FError; });
    if (FError)
    {
      lock.unlock();
      rows.clear();
      FFilling = std::move(rows);
      Ready(FFilling);
      return;
    }
    FWaiting.push_back(std::move(rows));
    FHandedOver.fetch_add(1, std::memory_order_release);
    if (FSpare.empty() || FBatchesMade < RingBatches)
      ++FBatchesMade;
    else
    {
      FFilling = std::move(FSpare.front());
      FSpare.pop_front();
    }
    lock.unlock();
    FChanged.notify_all();
    Ready(FFilling);
  }

  // Waits a little, without sleeping, for the reader's next batch or for its end.
  void LookForBatch() const
  {
    static const bool pays = std::thread::hardware_concurrency() > 1;
    if (!pays)
      return;
    const auto until = std::chrono::steady_clock::now() + LookBeforeSleep;
    for (unsigned look = 1; FHandedOver.load(std::memory_order_acquire) == FTaken &&
                            !FNoMore.load(std::memory_order_acquire);
         ++look)
    {
#if defined(__x86_64__)
      _mm_pause();
#endif
      if (look % 64 == 0 && std::chrono::steady_clock::now() >= until)
        return;
    }
  }

  void Work()
  {
    for (;;)
    {
      LookForBatch();
      TBatch rows;
      {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return !FWaiting.empty() || FNoMore; });
        if (FWaiting.empty())
          return;
        rows = std::move(FWaiting.front());
        FWaiting.pop_front();
        ++FTaken;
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
