/*
 * Holds the texts of the support window as constants, most of them fixed rows that LangText()
 * turns into a string at the point of use. Some texts are only fragments: report lines carry their
 * own indent, and parts of sentences end in a space because the code joins them without adding
 * one. Keep those spaces and the %1 markers when editing a row.
 */
#pragma once
// Five-language texts of the support window, its report and its e-mail (slots: Dutch,
// English, German, French, fifth language). Rows without translations carry the English
// text in every slot.

#include "KnMainFormStrings.h"

// --- Report headings and fallback lines ----------------------------------------------------------
inline constexpr TSL SSupportGeneralHeading = EnglishOnlyRow("[General information ---------------------------------------------]");
inline constexpr TSL SSupportCompanyHeading = EnglishOnlyRow("[Company data ----------------------------------------------------]");
inline constexpr TSL SSupportProjectHeading = EnglishOnlyRow("[Current project data --------------------------------------------]");
// Covers more than the name says: the computer name, memory, operating system, folders and locale
// settings all follow under this heading.
inline constexpr TSL SSupportWindowsHeading = EnglishOnlyRow("[Windows information ---------------------------------------------]");
inline constexpr TSL SSupportDisplayHeading = EnglishOnlyRow("[Display information ---------------------------------------------]");
inline constexpr TSL SSupportPrinterHeading = EnglishOnlyRow("[Printer information ---------------------------------------------]");
inline constexpr TSL SSupportProgramFilesHeading = EnglishOnlyRow("[Program file versions -------------------------------------------]");
inline constexpr TSL SSupportSystemFilesHeading = EnglishOnlyRow("[System fileversions -------------------------------------------]");
// BuildReport() takes this row for fewer than two addresses and the next one for two or more.
inline constexpr TSL SSupportMacAddressHeading = EnglishOnlyRow("[MAC address ---------------------------------------------------]");
inline constexpr TSL SSupportMacAddressesHeading = EnglishOnlyRow("[MAC addresses -------------------------------------------------]");
inline constexpr TSL SSupportRegistryHeading = EnglishOnlyRow("[Registry Strings ----------------------------------------------]");
inline constexpr TSL SSupportProgramSettingsHeading = EnglishOnlyRow("[Program Settings ----------------------------------------------]");
// Used by both BuildRequestText() and SavedLines(), and only when the user typed a description.
inline constexpr TSL SSupportProblemHeading = EnglishOnlyRow("[Problem description -------------------------------------------]");
// Closes the request text as well as a saved report, so a mail has this line ahead of the system
// data.
inline constexpr TSL SSupportEndOfReport = EnglishOnlyRow("[End of report -------------------------------------------------]");
// This row and the next stand in place of the file size line, below the name of the logo file.
inline constexpr TSL SSupportLogoUnreadable = EnglishOnlyRow("     Could not open logo file");
inline constexpr TSL SSupportLogoMissing = EnglishOnlyRow("     Logo file not found");
// Replaces the whole block of system name, kernel version, folders and disk sizes.
inline constexpr TSL SSupportNoSystemInfo = EnglishOnlyRow("Unable to read system info");
inline constexpr TSL SSupportTypicalDpi = EnglishOnlyRow("  (Typical values: small fonts: 96, large fonts: 120.)");
inline constexpr TSL SSupportNoPrinters = EnglishOnlyRow("No printers installed");
// Introduces the capability rows below. It is indented by four spaces and they by six, so the list
// reads as part of the printer's details.
inline constexpr TSL SSupportPrinterCapabilities = EnglishOnlyRow("    This printer driver has the following capabilities:");
inline constexpr TSL SSupportCapBitBlt = EnglishOnlyRow("      Supports BitBlt");
inline constexpr TSL SSupportCapLargeBitmaps = EnglishOnlyRow("      Supports bitmaps larger than 64 KB");
inline constexpr TSL SSupportCapDIBits = EnglishOnlyRow("      Supports SetDIBits and GetDIBits functions");
inline constexpr TSL SSupportCapDIBitsToDevice = EnglishOnlyRow("      Supports SetDIBitsToDevice function");
// This row and the two after it are printed only for a printer whose TransformsPixmaps is set.
inline constexpr TSL SSupportCapScaling = EnglishOnlyRow("      Supports scaling");
inline constexpr TSL SSupportCapStretchBlt = EnglishOnlyRow("      Supports StretchBlt");
inline constexpr TSL SSupportCapStretchDIBits = EnglishOnlyRow("      Supports StretchDIBits");
inline constexpr TSL SSupportAvailablePrinters = EnglishOnlyRow("  Available printers:");

// --- Request, mail, print and save ------------------------------------------------------------------
inline constexpr TSL SSupportRequestHeading = EnglishOnlyRow("Varnholt Systems Support Request for %1");
// ProductAndVersion() is appended directly, so the closing space is needed: "Supportrequest for
// Lithova 1.0".
inline constexpr TSL SSupportMailSubject = EnglishOnlyRow("Supportrequest for ");
// The words between percent signs here and in the next row are not numbered markers like %1, so
// QString::arg() would not fill them.
inline constexpr TSL SSupportPrintHeader = EnglishOnlyRow("%PROGRAM%@R%COMPANY%");
inline constexpr TSL SSupportPrintFooter = EnglishOnlyRow("%DATE%@RPage %PAGE%");
inline constexpr TSL SSupportPrintTitle = EnglishOnlyRow("Help Support Report");
inline constexpr TSL SSupportOutputFileWriteError = EnglishOnlyRow("OutputFile WriteError");

// --- The support window -------------------------------------------------------------------------------
inline constexpr TSL SSupportCaption = EnglishOnlyRow("Support");
inline constexpr TSL SSupportSystemTab = EnglishOnlyRow("System Info");
inline constexpr TSL SSupportProblemTab = EnglishOnlyRow("Problem Description");
inline constexpr TSL SSupportSendButton = EnglishOnlyRow("Send...");
inline constexpr TSL SSupportSendHint = EnglishOnlyRow("Open your default e-mail program");
inline constexpr TSL SSupportPrintButton = EnglishOnlyRow("Print...");
inline constexpr TSL SSupportPrintHint = EnglishOnlyRow("Print the support info");
inline constexpr TSL SSupportSaveButton = EnglishOnlyRow("Save As...");
inline constexpr TSL SSupportSaveHint = EnglishOnlyRow("Save the support info to file");
inline constexpr TSL SSupportCloseButton = EnglishOnlyRow("Close");
// The closing space here and in the next row is part of the label, so a value put right after it
// needs no separator.
inline constexpr TSL SSupportPhone = EnglishOnlyRow("Phone: ");
inline constexpr TSL SSupportEmail = EnglishOnlyRow("E-mail: ");

// --- The mail dialog ------------------------------------------------------------------------------------
inline constexpr TSL SSupportMailCaption = EnglishOnlyRow("Send Support E-Mail");
inline constexpr TSL SSupportMailOpenLocation = EnglishOnlyRow("Open location of current file in explorer");
// TKSupportMailDlg::MemoText() joins this row and the six after it in the order they stand here,
// with an empty line before SSupportMailIfAttach and another before SSupportMailPressSend. %1 is
// the address the report goes to.
inline constexpr TSL SSupportMailWillBeSent = EnglishOnlyRow("This support report will be sent to \"%1\". ");
// Ends in the middle of a sentence that the next row completes, so the two must be changed
// together.
inline constexpr TSL SSupportMailOkOpens = EnglishOnlyRow("If you press <OK> your default mail application will be opened ");
inline constexpr TSL SSupportMailNewMail = EnglishOnlyRow("with a new mail containing the text of the support report. ");
inline constexpr TSL SSupportMailIfAttach = EnglishOnlyRow("If you also want to send the current project file you can check the checkbox below. ");
// "Then" refers to the check box named in the row before, so this sentence makes sense only
// directly after it.
inline constexpr TSL SSupportMailExplorer = EnglishOnlyRow("Then the Windows Explorer will also be opened with the file location. ");
inline constexpr TSL SSupportMailDrag = EnglishOnlyRow("You can drag the file to the mail to send it as attachment. ");
inline constexpr TSL SSupportMailPressSend = EnglishOnlyRow("Press the <Send> button in your mail application to send your support request. ");
