/*
 * Finds a text by the position of its key line in a flat list of strings, counting down from there
 * by language. One shared instance serves the program and must be created before
 * GlobalLanguageRepository is called.
 */
#include "KnLanguageRepository.h"

#include "KnErrors.h"
#include "KnGlobalConstants.h"
#include "KnUtils.h"

#include <memory>

namespace
{
std::unique_ptr<TKLanguageRepository> GRepository;
} // namespace

QString LanguageTextNotFound()
{
  return QStringLiteral("---");
}

QString MakeLanguageKey(const QString& key)
{
  return QStringLiteral("[*") + key + QStringLiteral("#]");
}

TKLanguageRepository::TKLanguageRepository()
{
  ReadLanguageIdentifiers();
}

TKLanguageRepository::~TKLanguageRepository() = default;

QString TKLanguageRepository::GetText(const QString& keyLine, int language) const
{
  const qsizetype at = FStore.indexOf(keyLine);
  // With the key line at index 4, language 1 reads index 6, so the store needs at least 7 lines.
  // Language -1 would land on the key line itself.
  if (at < 0 || language < 0 || at + 1 + language >= FStore.size())
    return LanguageTextNotFound();
  return FStore.at(at + 1 + language);
}

QString TKLanguageRepository::GetTextOfName(const QString& name, int language) const
{
  return GetText(MakeLanguageKey(name), language);
}

void TKLanguageRepository::ReadLanguageIdentifiers()
{
  FIdentifiers.clear();
  // The constructor's call adds nothing because the count starts at 0; after SetLanguageCount the
  // identifiers must be read again.
  for (int language = 0; language < FLanguageCount; ++language)
    FIdentifiers.append(TrimText(GetTextOfName(QStringLiteral("LanguageIdentifiers"), language)));
}

TKLanguageRepository& GlobalLanguageRepository()
{
  return RequireGlobal(GRepository, "GlobalLanguageRepository");
}

bool HasGlobalLanguageRepository()
{
  return GRepository != nullptr;
}

void CreateGlobalLanguageRepository()
{
  GRepository = std::make_unique<TKLanguageRepository>();
}

void FreeGlobalLanguageRepository()
{
  GRepository.reset();
}
