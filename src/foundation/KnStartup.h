#pragma once
// The ordered start-up and shut-down of the program's singletons. Nothing is created by
// static initialisation: main() (or a test) builds one sequence, runs its initialisers in
// the order added and, at exit, their finalisers in reverse.

#include <QString>
#include <functional>
#include <vector>

class TKStartupSequence
{
public:
  using TStep = std::function<void()>;

  TKStartupSequence() = default;
  // Runs the finalisers of every step that was initialised.
  ~TKStartupSequence();
  TKStartupSequence(const TKStartupSequence&) = delete;
  TKStartupSequence& operator=(const TKStartupSequence&) = delete;

  void Add(const QString& name, TStep initialize, TStep finalize = {});
  // Runs the initialisers in order. When one raises, the finalisers of those already run
  // are run in reverse and the exception passes on.
  void Initialize();
  // Runs the finalisers of the initialised steps in reverse order; safe to call twice.
  void Finalize() noexcept;

  bool IsInitialized() const { return FInitializedCount > 0; }
  QStringList Names() const;

private:
  struct TStepEntry
  {
    QString Name;
    TStep Initialize;
    TStep Finalize;
  };
  std::vector<TStepEntry> FSteps;
  size_t FInitializedCount = 0;
};

// The foundation's own steps (language repository, format settings, ...), in dependency order.
void AddFoundationStartup(TKStartupSequence& sequence);
