/*
 * Defines constant text tables with one entry per language, from which the dialogs and the report
 * footer take their words. Only its position ties an entry to its language, so a new text needs
 * all five entries in the same order. The fifth slot repeats the English text throughout.
 */
#pragma once
// Five-language texts of the calculation report and its two dialogs (slots: Dutch, English,
// German, French, fifth language). Of the report's own texts only the default page text of
// the footer is read here.

#include "KnStrings.h"

// DefaultReportPageText reads this through OutputLangText, so it follows the output language,
// while the selection dialog takes its captions through LangText.
inline constexpr TSL SReportPage = {{"Pagina", "Page", "Seite", "Page", "Page"}};

// --- Report selection dialog ----------------------------------------------------------------
inline constexpr TSL SReportSelectionCaption = {
  {"Rapportselectie", "Report Selection", "Berichtauswahl", "Sélection du rapport", "Report Selection"}};
// Titles a group box on the options panel, which the selection dialog keeps hidden.
inline constexpr TSL SReportOptionsGroup = {{"Opties", "Options", "Optionen", "Options", "Options"}};
// The selection dialog takes the minimum width of its check box from this text, so a longer
// translation makes the whole dialog wider.
inline constexpr TSL SReportTOCPageNumbers = {
  {"Paginanummers in inhoudsopgave (vertraagt het maken van het rapport)",
   "Page numbers in Table of Contents (slows down report generation)",
   "Seitenzahlen im Inhaltsverzeichnis (verlangsamt die Berichterstellung)",
   "Numéros de page dans la table des matières (ralentit la génération du rapport)",
   "Page numbers in Table of Contents (slows down report generation)"}};
inline constexpr TSL SReportSelectAll = {
  {"Alles selecteren", "Select All", "Alle auswählen", "Tout sélectionner", "Select All"}};
inline constexpr TSL SReportDeselectAll = {
  {"Alles deselecteren", "Deselect All", "Alle abwählen", "Tout désélectionner", "Deselect All"}};

// --- Report options dialog ------------------------------------------------------------------
inline constexpr TSL SReportOptionsCaption = {
  {"Rapportopties", "Report Options", "Berichtoptionen", "Options du rapport", "Report Options"}};
inline constexpr TSL SReportStartPageNumber = {
  {"Beginnummer pagina", "Page start number", "Erste Seitenzahl", "Numéro de la première page",
   "Page start number"}};
inline constexpr TSL SReportPageTextGroup = {
  {"Paginatekst in voettekst", "Page text in footer", "Seitentext in der Fußzeile", "Texte de page en pied de page",
   "Page text in footer"}};
inline constexpr TSL SReportPageTextLabel = {{"Tekst", "Text", "Text", "Texte", "Text"}};
inline constexpr TSL SReportUserDefined = {
  {"Door gebruiker gedefinieerd", "User defined", "Benutzerdefiniert", "Défini par l'utilisateur", "User defined"}};
inline constexpr TSL SReportShowDate = {{"Datum tonen", "Show date", "Datum anzeigen", "Afficher la date", "Show date"}};
