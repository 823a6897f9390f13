#pragma once
// The form translator of the language repository: looks up the texts of a form and its
// components by class and component name and puts them into the widgets' properties.

#include "KnLanguageRepository.h"

#include <QString>

class QObject;
class QWidget;

// Walks the class chain of the form (or of the component's form) for a translated text of
// PropName; "---" when none is found, Default itself when Default is blank.
QString LookupComponentText(const TKLanguageRepository& repository, QObject* component,
                            const QString& propName, const QString& defaultText, int language);
void TranslateFormCaption(const TKLanguageRepository& repository, QWidget* form);
void TranslateComponentProperty(const TKLanguageRepository& repository, QObject* component,
                                const QString& propName);
