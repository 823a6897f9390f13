#pragma once
// The language repository: texts loaded from a language file, keyed by "[*key#]" lines.
// No language file is ever loaded in this program, so the store stays empty and every
// lookup answers "---"; the form translator (widgets library) therefore never changes a
// caption.

#include <QString>
#include <QStringList>

QString MakeLanguageKey(const QString& key);
// The answer of a lookup that finds nothing: "---".
QString LanguageTextNotFound();

class TKLanguageRepository
{
public:
  TKLanguageRepository();
  virtual ~TKLanguageRepository();

  // The line language + 1 below the key line; "---" when the key is not in the store.
  QString GetText(const QString& keyLine, int language) const;
  QString GetTextOfName(const QString& name, int language) const;
  void ReadLanguageIdentifiers();

  QStringList& Store() { return FStore; }
  const QStringList& Identifiers() const { return FIdentifiers; }
  int LanguageCount() const { return FLanguageCount; }
  void SetLanguageCount(int count) { FLanguageCount = count; }

private:
  QStringList FStore;
  QStringList FIdentifiers;
  int FLanguageCount = 0;
};

// The one repository, created and freed by the foundation's start-up steps.
// Raises EKError when used outside them.
TKLanguageRepository& GlobalLanguageRepository();
bool HasGlobalLanguageRepository();
void CreateGlobalLanguageRepository();
void FreeGlobalLanguageRepository();
