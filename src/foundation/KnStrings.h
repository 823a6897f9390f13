#pragma once
// Five-language text rows and the general string table.
//
// A row (TSL) holds one text in five slots: 0 Dutch, 1 English, 2 German, 3 French and
// 4 the fifth language. Code picks the slot of the interface language (or of the output
// language for printed texts) when it needs the text. Rows are constants; the texts are
// UTF-8 literals turned into QString on use.

#include <QString>
#include <array>

struct TSL
{
  std::array<const char*, 5> Slots;

  // The text of one slot; an index outside 0..4 reads the English slot.
  QString Text(int language) const;
};

// The slot of the current interface language.
QString LangText(const TSL& row);
// The slot of the current output language (reports, printouts, charts).
QString OutputLangText(const TSL& row);
// The English slot, for the few messages that never change with the language.
QString EnglishText(const TSL& row);

// --- General string table ------------------------------------------------------------------
// Only rows that the program reads are kept. Each group names the unit that reads it.

// Language names, rows 0..4 (KnProgramSettings).
inline constexpr std::array<TSL, 5> SLanguageNames = {{
  {{"Nederlands", "Dutch", "Dutch", "Néerlandais", "Dutch"}},
  {{"Engels", "English", "English", "Anglais", "English"}},
  {{"Duits", "German", "German", "Allemand", "German"}},
  {{"Frans", "French", "French", "Français", "French"}},
  {{"Zweeds", "Swedish", "Swedish", "Suédois", "Swedish"}},
}};

// Default item name (KnList).
inline constexpr TSL SNew = {{"Nieuw", "New", "New", "Nouveau", "New"}};

// Input-file messages (KnObject); always read in English.
inline constexpr TSL SInputFileReadError = {
  {"InputFile ReadError", "InputFile ReadError", "InputFile ReadError", "InputFile ReadError", "InputFile ReadError"}};
inline constexpr TSL SInputFileWriteError = {
  {"InputFile WriteError", "InputFile WriteError", "InputFile WriteError", "InputFile WriteError", "InputFile WriteError"}};

// --- File utilities (KnFileUtils) ---

// --- Component and DLL versions (KnFileUtils, KnDllUtils, KnWinUtils) ---

// --- Program settings and help (KnProgramSettings, KnHelpFile) ---

// --- Globals and company data (KnGlobals, KnCompanyData) ---

// --- Messages and command line (KnWinUtils) ---
