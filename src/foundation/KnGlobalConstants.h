#pragma once
// Program-wide constants and the two language indices.

// Slot of the texts of menus, dialogs, captions, hints and messages (0..4).
// Set only by TKProgramSettings::SetLanguageInterface.
extern int InterfaceLanguage;
// Slot of report, printout and chart texts (0..4).
// Set only by TKProgramSettings::SetLanguageOutput.
extern int OutputLanguage;

inline constexpr int LanguageDutch = 0;
inline constexpr int LanguageEnglish = 1;
inline constexpr int LanguageGerman = 2;
inline constexpr int LanguageFrench = 3;
inline constexpr int LanguageFifth = 4;
inline constexpr int LanguageCount = 5;
