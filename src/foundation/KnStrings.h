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
// Why a file cannot be written (CanWriteFile); %1 is the folder, drive or file name.
inline constexpr TSL SFileNameEmpty = {
  {"Bestandsnaam is leeg.", "Filename is empty.", "Filename is empty.", "Le nom de fichier est vide.", "Filename is empty."}};
inline constexpr TSL SDirectoryNotExist = {
  {"Map \"%1\" bestaat niet.", "Directory \"%1\" does not exist.", "Directory \"%1\" does not exist.",
   "Le répertoire \"%1\" n'existe pas.", "Directory \"%1\" does not exist."}};
inline constexpr TSL SDriveIsCdRom = {
  {"Station \"%1\" is een cd-romstation", "Drive \"%1\" is CD-Rom drive", "Drive \"%1\" is CD-Rom drive",
   "Le lecteur \"%1\" est un lecteur de CD-ROM", "Drive \"%1\" is CD-Rom drive"}};
inline constexpr TSL SFileIs = {
  {"Bestand \"%1\" is:", "File \"%1\" is:", "File \"%1\" is:", "Le fichier \"%1\" est :", "File \"%1\" is:"}};
inline constexpr TSL SReadOnlyFile = {
  {"Een alleen-lezen bestand", "A Read-only file", "A Read-only file", "Un fichier en lecture seule", "A Read-only file"}};
inline constexpr TSL SDanglingLink = {
  {"Een koppeling naar \"%1\", dat niet bestaat", "A link to \"%1\", which does not exist",
   "Eine Verknüpfung auf \"%1\", das nicht existiert", "Un lien vers « %1 », qui n'existe pas",
   "A link to \"%1\", which does not exist"}};
inline constexpr TSL SLinkLoop = {
  {"Een koppeling die in een kring naar zichzelf terugleidt", "A link that leads round in a loop back to itself",
   "Eine Verknüpfung, die im Kreis auf sich selbst zurückführt", "Un lien qui tourne en boucle sur lui-même",
   "A link that leads round in a loop back to itself"}};
inline constexpr TSL SHiddenFile = {
  {"Een verborgen bestand", "A Hidden file", "A Hidden file", "Un fichier caché", "A Hidden file"}};
inline constexpr TSL SSystemFile = {
  {"Een systeembestand", "A System file", "A System file", "Un fichier système", "A System file"}};
inline constexpr TSL SDirectoryFile = {
  {"Een map", "A Directory file", "A Directory file", "Un répertoire", "A Directory file"}};
inline constexpr TSL SNetworkDrive = {
  {"Station \"%1\" is een netwerkstation.", "Drive \"%1\" is a network drive.", "Drive \"%1\" is a network drive.",
   "Le lecteur \"%1\" est un lecteur réseau.", "Drive \"%1\" is a network drive."}};
inline constexpr TSL SNoWritePermission = {
  {"Mogelijk heeft u geen schrijfrechten.", "Possibly you don't have write permission.",
   "Possibly you don't have write permission.", "Vous n'avez peut-être pas le droit d'écrire.",
   "Possibly you don't have write permission."}};
inline constexpr TSL SUnableToWriteFile = {
  {"Kan bestand %1 niet schrijven.", "Unable to write file %1.", "Unable to write file %1.",
   "Impossible d'écrire le fichier %1.", "Unable to write file %1."}};
inline constexpr TSL SDriveWriteProtected = {
  {"Station \"%1\" is tegen schrijven beveiligd.", "Drive \"%1\" is write-protected.",
   "Drive \"%1\" is write-protected.", "Le lecteur \"%1\" est protégé en écriture.",
   "Drive \"%1\" is write-protected."}};
inline constexpr TSL SDriveNotReady = {
  {"Station \"%1\" is niet gereed.", "Drive \"%1\" is not ready.", "Drive \"%1\" is not ready.",
   "Le lecteur \"%1\" n'est pas prêt.", "Drive \"%1\" is not ready."}};
// Header checks (KnHeading); always read in English.
inline constexpr TSL SHeaderReadError = {
  {"Error when reading header.", "Error when reading header.", "Error when reading header.",
   "Error when reading header.", "Error when reading header."}};
inline constexpr TSL SFileVersionTooOld = {
  {"File version is too old.", "File version is too old.", "File version is too old.", "File version is too old.",
   "File version is too old."}};
inline constexpr TSL SFileVersionTooNew = {
  {"File has been written with a newer version.", "File has been written with a newer version.",
   "File has been written with a newer version.", "File has been written with a newer version.",
   "File has been written with a newer version."}};
inline constexpr TSL SSelectOtherFile = {
  {"Please select other file!", "Please select other file!", "Please select other file!", "Please select other file!",
   "Please select other file!"}};
inline constexpr TSL SUnknownInputFileFormat = {
  {"Unkown input file format!", "Unkown input file format!", "Unkown input file format!", "Unkown input file format!",
   "Unkown input file format!"}};
// Version section of input files (KnFileVersion); always read in English.
inline constexpr TSL SFileVersionSectionError = {
  {"Error in reading Fileversion section", "Error in reading Fileversion section", "Error in reading Fileversion section",
   "Error in reading Fileversion section", "Error in reading Fileversion section"}};

// --- Component and DLL versions (KnFileUtils, KnDllUtils, KnWinUtils) ---
// %1 the minimum version, %2 the component, %3 the installed version (KnDllUtils).
inline constexpr TSL SDllVersionRequired = {
  {"Versie %1 of hoger van %2 vereist, terwijl versie %3 is geïnstalleerd",
   "Version %1 or higher of %2 required, while version %3 is installed",
   "Version %1 or higher of %2 required, while version %3 is installed",
   "La version %1 ou supérieure de %2 est requise, alors que la version %3 est installée",
   "Version %1 or higher of %2 required, while version %3 is installed"}};
// Followed by the component name (KnDllUtils); always read in English.
inline constexpr TSL SDllNotFound = {
  {"The dll could not be found.: ", "The dll could not be found.: ", "The dll could not be found.: ",
   "The dll could not be found.: ", "The dll could not be found.: "}};

// --- Program settings and help (KnProgramSettings, KnHelpFile) ---

// --- Globals and company data (KnGlobals, KnCompanyData) ---
// Company logo (KnCompanyData); %1 is the logo file name.
inline constexpr TSL SLogoNotLoaded = {
  {"Het logo (%1) kon niet worden geladen.", "The logo (%1) could not be loaded.", "The logo (%1) could not be loaded.",
   "Le logo (%1) n'a pas pu être chargé.", "The logo (%1) could not be loaded."}};
inline constexpr TSL SUseCompanyDataProgram = {
  {"Gebruik het programma CompanyData om een logobestand te kiezen.", "Use program CompanyData to select a logo file.",
   "Use program CompanyData to select a logo file.",
   "Utilisez le programme CompanyData pour choisir un fichier de logo.",
   "Use program CompanyData to select a logo file."}};
inline constexpr TSL SLogoNotPicture = {
  {"Het logo (%1) is geen afbeelding die gelezen kan worden.", "The logo (%1) is not a picture that can be read.",
   "The logo (%1) is not a picture that can be read.", "Le logo (%1) n'est pas une image lisible.",
   "The logo (%1) is not a picture that can be read."}};

// --- Messages and command line (KnWinUtils) ---
// Captions of the message dialog (KnMessageDlg); a custom message shows the program's name.
inline constexpr TSL SMsgDlgWarning = {{"Waarschuwing", "Warning", "Warning", "Avertissement", "Warning"}};
inline constexpr TSL SMsgDlgError = {{"Fout", "Error", "Error", "Erreur", "Error"}};
inline constexpr TSL SMsgDlgInformation = {{"Informatie", "Information", "Information", "Information", "Information"}};
inline constexpr TSL SMsgDlgConfirm = {{"Bevestigen", "Confirm", "Confirm", "Confirmation", "Confirm"}};
// Buttons of the message dialog (KnMessageDlg).
inline constexpr TSL SMsgDlgYes = {{"&Ja", "&Yes", "&Yes", "&Oui", "&Yes"}};
inline constexpr TSL SMsgDlgNo = {{"&Nee", "&No", "&No", "&Non", "&No"}};
inline constexpr TSL SMsgDlgOK = {{"OK", "OK", "OK", "OK", "OK"}};
inline constexpr TSL SMsgDlgCancel = {{"Annuleren", "Cancel", "Cancel", "Annuler", "Cancel"}};
inline constexpr TSL SMsgDlgAbort = {{"&Afbreken", "&Abort", "&Abort", "&Abandonner", "&Abort"}};
inline constexpr TSL SMsgDlgRetry = {{"&Opnieuw", "&Retry", "&Retry", "&Réessayer", "&Retry"}};
inline constexpr TSL SMsgDlgIgnore = {{"&Negeren", "&Ignore", "&Ignore", "&Ignorer", "&Ignore"}};
inline constexpr TSL SMsgDlgAll = {{"A&lles", "&All", "&All", "&Tout", "&All"}};
inline constexpr TSL SMsgDlgNoToAll = {{"N&ee op alles", "N&o to All", "N&o to All", "N&on à tout", "N&o to All"}};
inline constexpr TSL SMsgDlgYesToAll = {{"J&a op alles", "Yes to &All", "Yes to &All", "O&ui à tout", "Yes to &All"}};
inline constexpr TSL SMsgDlgHelp = {{"&Help", "&Help", "&Help", "&Aide", "&Help"}};
inline constexpr TSL SMsgDlgClose = {{"&Sluiten", "&Close", "&Close", "&Fermer", "&Close"}};
// Installation check of the two drawing controls (KnWinUtils).
inline constexpr TSL SFrameControlNotInstalled = {
  {"UIFrame-besturingselement niet geïnstalleerd", "UIFrame control not installed", "UIFrame control not installed",
   "Contrôle UIFrame non installé", "UIFrame control not installed"}};
inline constexpr TSL SFrameControlTooOld = {
  {"Deze toepassing heeft een nieuwere versie van het UIFrame-besturingselement nodig",
   "This application needs a newer version of the UIFrame control",
   "This application needs a newer version of the UIFrame control",
   "Cette application nécessite une version plus récente du contrôle UIFrame",
   "This application needs a newer version of the UIFrame control"}};
inline constexpr TSL SGraphControlNotInstalled = {
  {"UIGraph-besturingselement niet geïnstalleerd", "UIGraph control not installed", "UIGraph control not installed",
   "Contrôle UIGraph non installé", "UIGraph control not installed"}};
inline constexpr TSL SGraphControlTooOld = {
  {"Deze toepassing heeft een nieuwere versie van het UIGraph-besturingselement nodig",
   "This application needs a newer version of the UIGraph control",
   "This application needs a newer version of the UIGraph control",
   "Cette application nécessite une version plus récente du contrôle UIGraph",
   "This application needs a newer version of the UIGraph control"}};

// --- Soil list (KnSoilList) ---
// Name of the default material kept at the end of every soil list.
inline constexpr TSL SUndetermined = {{"Onbepaald", "Undetermined", "Undetermined", "Indéterminé", "Undetermined"}};
