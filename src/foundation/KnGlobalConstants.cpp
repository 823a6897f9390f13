/*
 * Defines the two language indices, both starting at 0, LanguageDutch.
 */
#include "KnGlobalConstants.h"

int InterfaceLanguage = 0;
int OutputLanguage = 0;
