#pragma once
// The language repository: texts loaded from a language file, keyed by "[*key#]" lines.
// No language file is ever loaded in this program, so the store stays empty and every
// lookup answers "---"; the form translator therefore never changes a caption.

#include <QString>
#include <QStringList>

class QObject;
class QWidget;

QString MakeLanguageKey(const QString& key);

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

// Walks the class chain of the form (or of the component's form) for a translated text of
// PropName; "---" when none is found, Default itself when Default is blank.
QString LookupComponentText(const TKLanguageRepository& repository, QObject* component,
                            const QString& propName, const QString& defaultText, int language);
void TranslateFormCaption(const TKLanguageRepository& repository, QWidget* form);
void TranslateComponentProperty(const TKLanguageRepository& repository, QObject* component,
                                const QString& propName);
