/*
 * Each text is a constant with one entry per language, and the position alone ties an entry to its
 * language, so the order has to be the same in every constant. The fifth slot repeats the English
 * text throughout, and so do other slots that have no translation of their own. Where a text holds
 * %1 or %2, each slot needs the same marks, because the values are filled in after the language is
 * chosen. The constants are inline, so the including files share one object for each text.
 */
#pragma once
// Five-language texts of the shell's base windows (slots: Dutch, English, German, French,
// fifth language).

#include "KnStrings.h"

inline constexpr TSL SDialogOkButton = {{"OK", "OK", "OK", "OK", "OK"}};
// The German slot holds the English word; only Dutch and French differ.
inline constexpr TSL SDialogCancelButton = {{"Annuleren", "Cancel", "Cancel", "Annuler", "Cancel"}};
// Only the French slot differs from the English word.
inline constexpr TSL SDialogHelpButton = {{"Help", "Help", "Help", "Aide", "Help"}};

// A numeric field that had to be set to its nearest bound (%1 and %2: the bounds).
inline constexpr TSL SNumEditRange = {
  {"De waarde moet tussen %1 en %2 liggen.", "The value must lie between %1 and %2.",
   "Der Wert muss zwischen %1 und %2 liegen.", "La valeur doit être comprise entre %1 et %2.",
   "The value must lie between %1 and %2."}};

// Has no %1, so the text cannot name the file that failed to open.
inline constexpr TSL SFailedToOpenManual = {
  {"Failed to open manual", "Failed to open manual", "Failed to open manual", "Failed to open manual",
   "Failed to open manual"}};
// Also without a place for a file name.
inline constexpr TSL SFailedToOpenVerificationReport = {
  {"Failed to open verification report", "Failed to open verification report",
   "Failed to open verification report", "Failed to open verification report",
   "Failed to open verification report"}};
// Names no document, so it reads the same whichever one was to be opened.
inline constexpr TSL SNoPdfReader = {
  {"Acrobat Reader was not installed on this system.", "Acrobat Reader was not installed on this system.",
   "Acrobat Reader was not installed on this system.", "Acrobat Reader was not installed on this system.",
   "Acrobat Reader was not installed on this system."}};

// Release kinds after the version number (splash screen and about box).
inline constexpr TSL SReleasePreAlpha = {{"Pre-Alpha", "Pre-Alpha", "Pre-Alpha", "Pré-Alpha", "Pre-Alpha"}};
// The same word in each slot, unlike the pre-alpha text, which takes an accent in French.
inline constexpr TSL SReleaseAlpha = {{"Alpha", "Alpha", "Alpha", "Alpha", "Alpha"}};
// SplashVersionText puts the release kind in brackets, so it is a bare word without punctuation.
inline constexpr TSL SReleaseDevelopment = {
  {"Ontwikkel", "Development", "Development", "Développement", "Development"}};

// Print preview.
inline constexpr TSL SPreviewCaption = {{"Print Preview", "Print Preview", "Print Preview", "Print Preview", "Print Preview"}};
// English in each slot, like the other preview texts, so the preview reads the same in every
// language.
inline constexpr TSL SPreviewPrint = {{"Print", "Print", "Print", "Print", "Print"}};
inline constexpr TSL SPreviewPageSetup = {{"Page setup", "Page setup", "Page setup", "Page setup", "Page setup"}};
inline constexpr TSL SPreviewZoomIn = {{"Zoom in", "Zoom in", "Zoom in", "Zoom in", "Zoom in"}};
inline constexpr TSL SPreviewZoomOut = {{"Zoom out", "Zoom out", "Zoom out", "Zoom out", "Zoom out"}};
inline constexpr TSL SPreviewTotalPage = {{"View total page", "View total page", "View total page", "View total page", "View total page"}};
inline constexpr TSL SPreviewPageWidth = {{"Zoom page width", "Zoom page width", "Zoom page width", "Zoom page width", "Zoom page width"}};

// Drawing-frame printing.
inline constexpr TSL SMarginsDoNotFit1 = {
  {"Margins do not fit inside the printable area of the", "Margins do not fit inside the printable area of the",
   "Margins do not fit inside the printable area of the", "Margins do not fit inside the printable area of the",
   "Margins do not fit inside the printable area of the"}};
// Goes on with the sentence begun in SMarginsDoNotFit1. The first part ends and this one begins
// without a space, so the code that joins them has to put a space or a line break in between.
inline constexpr TSL SMarginsDoNotFit2 = {
  {"selected printer. Do you want to adjust the margins automatically ?",
   "selected printer. Do you want to adjust the margins automatically ?",
   "selected printer. Do you want to adjust the margins automatically ?",
   "selected printer. Do you want to adjust the margins automatically ?",
   "selected printer. Do you want to adjust the margins automatically ?"}};
// A remark that is complete in itself. It quotes a menu path, so it has to change when those menu
// captions do.
inline constexpr TSL SMarginsDoNotFit3 = {
  {"(Use \"File - Page Setup\" to change margins permanently)", "(Use \"File - Page Setup\" to change margins permanently)",
   "(Use \"File - Page Setup\" to change margins permanently)", "(Use \"File - Page Setup\" to change margins permanently)",
   "(Use \"File - Page Setup\" to change margins permanently)"}};

// Frame window.
inline constexpr TSL SNoPrinterAttached = {{"No printer attached", "No printer attached", "No printer attached", "No printer attached", "No printer attached"}};
// %1 takes the file name, and the quotation marks around it are part of the text.
inline constexpr TSL SCouldNotCreateFile = {{"Could not create \"%1\"; File not written", "Could not create \"%1\"; File not written", "Could not create \"%1\"; File not written", "Could not create \"%1\"; File not written", "Could not create \"%1\"; File not written"}};
inline constexpr TSL SFramePhone = {{"Phone", "Phone", "Phone", "Phone", "Phone"}};
inline constexpr TSL SFrameFax = {{"Fax", "Fax", "Fax", "Fax", "Fax"}};
inline constexpr TSL SFrameDate = {{"date", "date", "date", "date", "date"}};
// An abbreviation with its full stop, like "ctr." and "form." below; the full stop belongs to the
// text.
inline constexpr TSL SFrameDrawn = {{"drw.", "drw.", "drw.", "drw.", "drw."}};
inline constexpr TSL SFrameChecked = {{"ctr.", "ctr.", "ctr.", "ctr.", "ctr."}};
inline constexpr TSL SFrameAnnex = {{"Annex", "Annex", "Annex", "Annex", "Annex"}};
inline constexpr TSL SFrameFormat = {{"form.", "form.", "form.", "form.", "form."}};
inline constexpr TSL SFrameEditGroup = {{"Edit", "Edit", "Edit", "Edit", "Edit"}};
inline constexpr TSL SFrameToolsGroup = {{"Tools", "Tools", "Tools", "Tools", "Tools"}};
// Forms a pair with SFrameExpand, so a translation should cover both.
inline constexpr TSL SFrameCollapse = {{"Collapse", "Collapse", "Collapse", "Collapse", "Collapse"}};
inline constexpr TSL SFrameExpand = {{"Expand", "Expand", "Expand", "Expand", "Expand"}};
