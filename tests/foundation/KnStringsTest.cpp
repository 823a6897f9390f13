/*
 * Exercises language-dependent text rows, an empty language repository, the start-up sequence and
 * the decimal separator guard. Much of this works on process-wide state: the interface language,
 * the global repository and the separator. Scope objects therefore mark how long a change lasts,
 * and several checks come right after a block closes to see what its destructor left behind.
 */
#include "KnTestUtils.h"
#include "KnErrors.h"
#include "KnFormatSettings.h"
#include "KnGlobalConstants.h"
#include "KnLanguageRepository.h"
#include "KnStartup.h"
#include "KnStrings.h"

#include <gtest/gtest.h>

TEST(KnStrings, RowsFollowTheInterfaceLanguage)
{
  TKTestLanguageScope language;
  InterfaceLanguage = LanguageDutch;
  EXPECT_EQ(LangText(SNew), QStringLiteral("Nieuw"));
  InterfaceLanguage = LanguageEnglish;
  EXPECT_EQ(LangText(SNew), QStringLiteral("New"));
  EXPECT_EQ(EnglishText(SInputFileReadError), QStringLiteral("InputFile ReadError"));
  EXPECT_EQ(SLanguageNames[3].Text(LanguageFrench), QStringLiteral("Français"));
  // Outside 0..4 the English slot is read, never memory beyond the row.
  EXPECT_EQ(SNew.Text(7), QStringLiteral("New"));
  EXPECT_EQ(SNew.Text(-1), QStringLiteral("New"));
}

TEST(KnLanguageRepository, EmptyStoreAnswersDashes)
{
  TKLanguageRepository repository;
  EXPECT_EQ(MakeLanguageKey(QStringLiteral("Soil.Caption")), QStringLiteral("[*Soil.Caption#]"));
  EXPECT_EQ(repository.GetTextOfName(QStringLiteral("Anything"), 1), QStringLiteral("---"));
  EXPECT_TRUE(repository.Identifiers().isEmpty());
}

TEST(KnStartup, RunsInOrderAndFinalizesInReverse)
{
  QStringList log;
  {
    TKStartupSequence sequence;
    sequence.Add(QStringLiteral("a"), [&] { log << QStringLiteral("+a"); }, [&] { log << QStringLiteral("-a"); });
    sequence.Add(QStringLiteral("b"), [&] { log << QStringLiteral("+b"); }, [&] { log << QStringLiteral("-b"); });
    // The steps run here in the order added. Closing the block destroys the sequence, which runs
    // the second callbacks backwards, so log has to live outside the block.
    sequence.Initialize();
  }
  EXPECT_EQ(log.join(u' '), QStringLiteral("+a +b -b -a"));

  log.clear();
  TKStartupSequence failing;
  failing.Add(QStringLiteral("a"), [&] { log << QStringLiteral("+a"); }, [&] { log << QStringLiteral("-a"); });
  // Step b throws before it is complete, so its own finalizer must not run. The log is read while
  // the sequence still exists, so Initialize itself has to undo a.
  failing.Add(QStringLiteral("b"), [] { throw std::runtime_error("no"); }, [&] { log << QStringLiteral("-b"); });
  EXPECT_THROW(failing.Initialize(), std::runtime_error);
  EXPECT_EQ(log.join(u' '), QStringLiteral("+a -a"));
}

TEST(KnStartup, FoundationStepsCreateAndFreeTheGlobals)
{
  {
    TKStartupSequence sequence;
    AddFoundationStartup(sequence);
    sequence.Initialize();
    EXPECT_TRUE(HasGlobalLanguageRepository());
    EXPECT_EQ(GlobalLanguageRepository().LanguageCount(), 0);
  }
  EXPECT_FALSE(HasGlobalLanguageRepository());
  // Once the sequence has gone, the accessor raises instead of handing out a reference to a freed
  // repository.
  EXPECT_THROW(GlobalLanguageRepository(), EKError);
}

TEST(KnFormatSettings, GuardRestoresOnEveryPath)
{
  SetDecimalSeparator(u'.');
  try
  {
    TKDecimalSeparatorGuard guard(u',');
    EXPECT_EQ(DecimalSeparator(), QChar(u','));
    // Unwinding destroys the guard before the handler is entered, so the point is back by the last
    // check.
    throw std::runtime_error("fail");
  }
  catch (const std::runtime_error&)
  {
  }
  EXPECT_EQ(DecimalSeparator(), QChar(u'.'));
}

