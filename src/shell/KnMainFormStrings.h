/*
 * Holds the wording of the menus, buttons, dialogs, messages, release notices and page set-up tabs
 * as compile-time rows with one text per language slot. A row is either built by EnglishOnlyRow
 * from a single English literal or spelled out slot by slot. Nothing here picks a language; the
 * code that uses a row does, so the position of a text inside its row is the only thing that ties
 * it to a language. Swapping two texts would compile and show the wrong language.
 */
#pragma once
// Five-language texts of the main window frame and the project window (slots: Dutch,
// English, German, French, fifth language). Rows without translations carry the English
// text in every slot.

#include "KnStrings.h"

// Puts the same pointer into all five slots, so no text is copied. The characters must therefore
// outlive the row; the callers here pass string literals, which live as long as the program. Being
// constexpr, it lets each row below be built at compile time.
constexpr TSL EnglishOnlyRow(const char* text)
{
  return TSL{{text, text, text, text, text}};
}

// --- Frame: captions and hints ---------------------------------------------------------------
inline constexpr TSL SFileMenu = EnglishOnlyRow("File");
// The rows are inline as well as constexpr, so all source files that include this header share one
// object per row. A reference to a row, such as the one TKProductDocument keeps for its own
// failure text, stays valid for the whole run. Constant initialisation also makes the rows usable
// while other globals are still being constructed.
inline constexpr TSL SFileExitItem = EnglishOnlyRow("Exit");
inline constexpr TSL SFileExitHint = EnglishOnlyRow("Exit this application");
inline constexpr TSL SToolsMenu = EnglishOnlyRow("Tools");
// The three dots belong to the caption and follow the usual menu convention for a command that
// asks for more input before it acts. Keep them in a translation, and leave them off commands that
// act at once, such as Exit.
inline constexpr TSL SToolsOptionsItem = EnglishOnlyRow("Program Options...");
inline constexpr TSL SToolsOptionsHint = EnglishOnlyRow("Change program options");
inline constexpr TSL SHelpMenu = EnglishOnlyRow("Help");
inline constexpr TSL SHelpManualItem = EnglishOnlyRow("Manual");
inline constexpr TSL SHelpManualHint = EnglishOnlyRow("Display the manual");
inline constexpr TSL SHelpWebsiteItem = EnglishOnlyRow("Varnholt Software Website");
inline constexpr TSL SHelpWebsiteHint =
  EnglishOnlyRow("Opens your web browser and points it to the Varnholt software website.");
inline constexpr TSL SHelpSupportItem = EnglishOnlyRow("Support...");
inline constexpr TSL SHelpSupportHint = EnglishOnlyRow("Show support information");
inline constexpr TSL SHelpAboutItem = EnglishOnlyRow("About");
inline constexpr TSL SHelpAboutHint = EnglishOnlyRow("Show program information");
// The bar splits one string into two texts: a short one before it ("Help") and a fuller one after
// it ("Display the help"). A translation has to keep exactly one bar between its two halves. The
// menu hints above have no bar because they carry a single text.
inline constexpr TSL SHelpButtonHint = EnglishOnlyRow("Help|Display the help");
inline constexpr TSL SHelpWebsiteButtonHint = EnglishOnlyRow("Varnholt software website");
inline constexpr TSL SFailedToOpenWebsite = EnglishOnlyRow("Failed to open Varnholt Systems");

// --- Project window: captions and hints ----------------------------------------------------------
inline constexpr TSL SFileNewItem = EnglishOnlyRow("New");
inline constexpr TSL SFileNewHint = EnglishOnlyRow("Create a new file");
inline constexpr TSL SFileOpenItem = EnglishOnlyRow("Open...");
inline constexpr TSL SFileOpenHint = EnglishOnlyRow("Open an existing file");
inline constexpr TSL SFileSaveItem = EnglishOnlyRow("Save");
inline constexpr TSL SFileSaveHint = EnglishOnlyRow("Save current file");
inline constexpr TSL SFileSaveAsItem = EnglishOnlyRow("Save As...");
inline constexpr TSL SFileSaveAsHint = EnglishOnlyRow("Save current file under a new name");
inline constexpr TSL SFileCloseItem = EnglishOnlyRow("Close");
inline constexpr TSL SFileCloseHint = EnglishOnlyRow("Close current file");
inline constexpr TSL SFileCopyItem = EnglishOnlyRow("Copy Active Window to Clipboard");
inline constexpr TSL SFileCopyHint = EnglishOnlyRow("Copy the contents of the active window to the clipboard");
inline constexpr TSL SFileExportItem = EnglishOnlyRow("Export Active Window...");
// The format names are plain words in the text, with no link to the code that writes the files. If
// the set of export formats changes, this sentence has to be changed by hand.
inline constexpr TSL SFileExportHint = EnglishOnlyRow("Save the contents of the active window as DXF or WMF file");
inline constexpr TSL SFileExportReportItem = EnglishOnlyRow("Export Report...");
inline constexpr TSL SFileExportReportHint = EnglishOnlyRow("Save report in standard formats");
inline constexpr TSL SFilePageSetupItem = EnglishOnlyRow("Page Setup...");
inline constexpr TSL SFilePageSetupHint = EnglishOnlyRow("Change the paper size or margins");
inline constexpr TSL SFilePrintSetupItem = EnglishOnlyRow("Print Setup...");
inline constexpr TSL SFilePrintSetupHint = EnglishOnlyRow("Change printer setup");
inline constexpr TSL SFilePreviewWindowItem = EnglishOnlyRow("Print Preview Active Window");
inline constexpr TSL SFilePreviewWindowHint = EnglishOnlyRow("Show print preview of active window");
inline constexpr TSL SFilePrintWindowItem = EnglishOnlyRow("Print Active Window...");
inline constexpr TSL SFilePrintWindowHint = EnglishOnlyRow("Print active window");
inline constexpr TSL SFilePreviewReportItem = EnglishOnlyRow("Print Preview Report");
inline constexpr TSL SFilePreviewReportHint = EnglishOnlyRow("Show print preview of the report");
inline constexpr TSL SFilePrintReportItem = EnglishOnlyRow("Print Report...");
inline constexpr TSL SFilePrintReportHint = EnglishOnlyRow("Print the report");
inline constexpr TSL SProjectMenu = EnglishOnlyRow("Project");
inline constexpr TSL SProjectPropertiesItem = EnglishOnlyRow("Properties...");
inline constexpr TSL SProjectPropertiesHint = EnglishOnlyRow("Change project properties");
inline constexpr TSL SProjectViewInputItem = EnglishOnlyRow("View Input File");
inline constexpr TSL SProjectViewInputHint = EnglishOnlyRow("View contents of input file");
inline constexpr TSL SWindowMenu = EnglishOnlyRow("Window");
inline constexpr TSL SWindowTileItem = EnglishOnlyRow("Tile");
inline constexpr TSL SWindowTileHint = EnglishOnlyRow("Tile all windows");
inline constexpr TSL SWindowCascadeItem = EnglishOnlyRow("Cascade");
inline constexpr TSL SWindowCascadeHint = EnglishOnlyRow("Cascade all windows");
inline constexpr TSL SWindowArrangeItem = EnglishOnlyRow("Arrange All");
inline constexpr TSL SWindowArrangeHint = EnglishOnlyRow("Arrange minimized windows");
// Here the part before the bar matches the menu caption and the part after it matches the menu
// hint: SFileNewItem and SFileNewHint give "New|Create a new file". The texts are separate
// literals, so rewording a menu hint does not reach the button.
inline constexpr TSL SNewButtonHint = EnglishOnlyRow("New|Create a new file");
inline constexpr TSL SOpenButtonHint = EnglishOnlyRow("Open|Open an existing file");
inline constexpr TSL SSaveButtonHint = EnglishOnlyRow("Save|Save current file");
inline constexpr TSL SPreviewWindowButtonHint =
  EnglishOnlyRow("Print preview active window|Show print preview of active window");
inline constexpr TSL SPrintWindowButtonHint = EnglishOnlyRow("Print active window|Print active window");
inline constexpr TSL SPropertiesButtonHint = EnglishOnlyRow("Project properties|Change project properties");
// The dialog titles are rows of their own because the menu items carry dots that a title does not
// want: "Open..." in the menu, "Open" on the dialog.
inline constexpr TSL SOpenDialogTitle = EnglishOnlyRow("Open");
inline constexpr TSL SSaveDialogTitle = EnglishOnlyRow("Save As");

// --- Project window: messages and names -------------------------------------------------------------
inline constexpr TSL SProjectName = {{"Project", "Project", "Project", "Projet", "Project"}};
// %1 stands for the file name and is filled in when the message is shown. Each slot must contain
// it, or the user of that language would not learn which file is meant. Its place in the sentence
// is free, as the French text shows by putting it after "Le fichier".
inline constexpr TSL SFileDoesNotExist = {
  {"File %1 does not exist.", "File %1 does not exist.", "File %1 does not exist.", "Le fichier %1 n'existe pas.",
   "File %1 does not exist."}};
inline constexpr TSL SFileIsReadOnly = EnglishOnlyRow("File %1 is read-only.");
// The quotation marks around the name are part of the message and are escaped so that they do not
// end the literal. Only the first slot is translated; French users see the English question here,
// although SFileDoesNotExist does have a French text.
inline constexpr TSL SSaveChanges = {
  {"Wijzigingen opslaan in \"%1?\"", "Save changes to \"%1\"?", "Save changes to \"%1\"?", "Save changes to \"%1\"?",
   "Save changes to \"%1\"?"}};

// --- Release kind -------------------------------------------------------------------------------------
inline constexpr TSL SPreAlphaVersion = {
  {"PRE-ALPHA VERSIE", "PRE-ALPHA VERSION", "PRE-ALPHA VERSION", "PRE-ALPHA VERSION", "PRE-ALPHA VERSION"}};
inline constexpr TSL SAlphaVersion = {{"ALPHA VERSIE", "ALPHA VERSION", "ALPHA VERSION", "ALPHA VERSION", "ALPHA VERSION"}};
inline constexpr TSL SDevelopmentVersion = {
  {"ONTWIKKELVERSIE", "DEVELOPMENT VERSION", "DEVELOPMENT VERSION", "DEVELOPMENT VERSION", "DEVELOPMENT VERSION"}};
// Adjacent literals join into one text, and only a comma ends a slot; here each slot spans three
// literals. Dropping a comma between slots would merge two languages into one long text, move the
// later ones up and leave the last slot without a text, still without a compile error. The blank
// at the end of a piece keeps the words on both sides of the join apart.
inline constexpr TSL SPreAlphaWarning = {
  {"This is a Pre-alpha version. The intended functionality in this version has not yet been fully implemented, nor "
   "fully tested, so it may contain bugs. This version is meant for evaluation purposes only. Do not use Pre-alpha "
   "versions in consultations.",
   "This is a Pre-alpha version. The intended functionality in this version has not yet been fully implemented, nor "
   "fully tested, so it may contain bugs. This version is meant for evaluation purposes only. Do not use Pre-alpha "
   "versions in consultations.",
   "This is a Pre-alpha version. The intended functionality in this version has not yet been fully implemented, nor "
   "fully tested, so it may contain bugs. This version is meant for evaluation purposes only. Do not use Pre-alpha "
   "versions in consultations.",
   "This is a Pre-alpha version. The intended functionality in this version has not yet been fully implemented, nor "
   "fully tested, so it may contain bugs. This version is meant for evaluation purposes only. Do not use Pre-alpha "
   "versions in consultations.",
   "This is a Pre-alpha version. The intended functionality in this version has not yet been fully implemented, nor "
   "fully tested, so it may contain bugs. This version is meant for evaluation purposes only. Do not use Pre-alpha "
   "versions in consultations."}};
// All five slots hold the same English text, the Dutch one included, so a change of wording has to
// be made five times. Each slot is two joined literals here.
inline constexpr TSL SAlphaWarning = {
  {"This is an Alpha version. This version has not been tested, so it may contain bugs. This version is meant for "
   "evaluation purposes only. Do not use Alpha versions in consultations.",
   "This is an Alpha version. This version has not been tested, so it may contain bugs. This version is meant for "
   "evaluation purposes only. Do not use Alpha versions in consultations.",
   "This is an Alpha version. This version has not been tested, so it may contain bugs. This version is meant for "
   "evaluation purposes only. Do not use Alpha versions in consultations.",
   "This is an Alpha version. This version has not been tested, so it may contain bugs. This version is meant for "
   "evaluation purposes only. Do not use Alpha versions in consultations.",
   "This is an Alpha version. This version has not been tested, so it may contain bugs. This version is meant for "
   "evaluation purposes only. Do not use Alpha versions in consultations."}};

// --- Page set-up: the tabs of the two page kinds ------------------------------------------------
inline constexpr TSL SPageKindPlots = EnglishOnlyRow("Plots");
inline constexpr TSL SPageKindReports = EnglishOnlyRow("Reports");
