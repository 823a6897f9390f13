#pragma once
// File-system operations of the program: the header block the family's text input files
// begin with, path shortening for captions, the test whether a file can be written with its
// explanatory messages, temporary files and folders, recursive file searches, database
// file kinds and special folders. The version helpers (file, product and module versions,
// the minimum-version check) read the component-version table of KnDllUtils.
//
// Paths use '/'. Folder results carry a trailing '/'. File names compare exactly.

#include "KnDllUtils.h"
#include "KnErrors.h"

#include <QString>
#include <QStringList>
#include <optional>

class TKTextReader;
class TKTextWriter;

// --- Input-file header -------------------------------------------------------------------------
inline constexpr const char* BeginningOfDataMarker = "    BEGINNING OF DATA     ";
inline constexpr const char* EndOfInputDataLine = "[END OF INPUT DATA]";
// 26 '=': the start and end of the marker line.
inline constexpr const char* HeaderMarkerEdge = "==========================";

// The nine header lines: title, 78 '=', company, empty, date, time, file name, creator and
// the beginning-of-data marker. Date and time in the system locale's short date and long
// time formats.
void WriteInputFileHeader(TKTextWriter& f, const QString& fileName, const QString& title,
                          const QString& company, const QString& programName, const QString& version);
// Deletes the lines before the first line holding the beginning-of-data marker; a list
// without one ends up empty.
void StripInputFileHeader(QStringList& lines);
// Deletes every line after the first "[END OF INPUT DATA]" line (ASCII case ignored); a
// list without that line is kept whole.
void StripAfterEndOfInputData(QStringList& lines);
// Reads the header; True when a valid version text was read and data follow the header.
// Never raises.
bool ReadInputFileHeaderText(TKTextReader& f, QString& programName, QString& versionText, int& lineCount);
// Upper-cased program name and the version as major * 100 + minor * 10.
bool ReadInputFileHeaderCounted(TKTextReader& f, QString& programName, int& version, int& lineCount);
bool ReadInputFileHeader(TKTextReader& f, QString& programName, int& version);
// '1.2' gives 120, '10.3.1' gives 1030; a missing or non-numeric part counts 0.
int VersionTextToNumber(const QString& versionText);
// The creator of the file (its eighth line). Raises EInOutError when the file cannot be read.
bool ReadFileCreator(const QString& fileName, QString& programName, QString& versionText);
bool ParseCreatedByLine(const QString& line, QString& programName, QString& versionText);
// '3.1.2.1002' and '12' are valid; '3..1', '.5', '1.2.' and more than three '.' are not.
bool IsValidVersionText(const QString& text);

// --- Paths and files ----------------------------------------------------------------------------
// Shortens a path for a caption by replacing folders after the first separator with "..".
// Works with '/' and with '\' paths (the separator that occurs first is used).
QString ShortenPathName(const QString& path, int maxLength);
// True when a new file can be created in the file's folder; else False and a message.
bool CanWriteFile(const QString& fileName, QString& message);
// The message of a failed write test in the file's folder. ErrorCode is the errno of the
// failed creation; write-protected (EROFS) and not-ready (ENOMEDIUM) media get their own
// message.
QString CanWriteFailureMessage(const QString& fileName, const QString& drive, int errorCode, bool networkDrive);
// File-system types (QStorageInfo::fileSystemType) of optical and network media.
bool IsCdRomFileSystem(const QByteArray& fileSystemType);
bool IsNetworkFileSystem(const QByteArray& fileSystemType);

// Keeps the current folder when it exists; else changes to the file's folder, else to the
// root folder.
void EnsureDriveCurrentDir(const QString& fileName);
// True when the current folder exists; else changes to the file's folder and returns False.
bool EnsureCurrentDirExists(const QString& fileName);
// Adds Folder, then depth first every sub-folder not beginning with '.', sorted by name.
// Symbolic links to folders are not followed.
void ListFoldersRecursive(const QString& folder, QStringList& list);

// The file name with the fourth character of its extension (the dot counting as the first)
// replaced by Ch: 'project.abc' with 's' gives 'project.abs'. A shorter extension gets Ch
// appended ('a.ge' gives 'a.ges'), a name without extension gets "." + Ch. Empty for an
// empty name. LowerFirst lower-cases the extension first.
QString ReplaceExtensionChar(const QString& fileName, QChar ch, bool lowerFirst);
// ReplaceExtensionChar with 's'; for a project on a database server (IsDatabaseServerName),
// ServerProjectSettingsFileName.
QString MakeSettingsFileName(const QString& fileName);
// The settings file of a project on a database server, which has no folder here: in the
// user's data folder (folder "server projects"), named after the server name made into one
// safe file name.
QString ServerProjectSettingsFileName(const QString& serverName);
// FileName unchanged when its extension is "." + Ext exactly, else FileName + "." + Ext.
QString EnsureFileExtension(const QString& fileName, const QString& ext);

// The system's temporary folder with a trailing '/'.
QString GetTempFolder();
// A new, empty, uniquely named file in the temporary folder (mkstemp). Raises EInOutError.
QString MakeTempFileName(const QString& prefix);
// A new, uniquely named folder in the temporary folder (mkdtemp), with a trailing '/'.
// Raises EInOutError.
QString CreateUniqueTempFolder(const QString& prefix);

// Attributes of FindFiles, as the family's other systems number them.
enum TKFileAttribute : int
{
  faReadOnly = 0x01,
  faHidden = 0x02,
  faSysFile = 0x04,
  faDirectory = 0x10,
  faArchive = 0x20,
  faAnyFile = 0x3F,
};

// Full names of the files matching Mask ("*.*" means every file) in Folder and, with
// faDirectory, in its sub-folders; hidden files ('.' names) only with faHidden. The result
// lists each folder's files from the last to the first in name order and visits the last
// sub-folder first. Nothing (no list) when the top folder holds nothing. Symbolic links to
// folders are not followed.
std::optional<QStringList> FindFiles(const QString& folder, const QString& mask, int attributes);
// Deletes every file FindFiles returns, last first; returns their number.
int DeleteFiles(const QString& folder, const QString& mask, int attributes);

bool IsAccessDatabaseFile(const QString& fileName);
bool IsInterbaseDatabaseFile(const QString& fileName);
// True for a database addressed through a server: "host:/path" or "host/port:/path" (host
// letters, digits, '.', '-', '_'; a single letter before ':' is a drive, not a host). Such
// a name is passed on as it stands: never made absolute or looked up as a local file.
bool IsDatabaseServerName(const QString& name);

// Copies Source over Target through a temporary file beside Target that is renamed over it
// once complete: Target is the whole copy or stays as it was. Raises EInOutError.
void CopyFileReplacing(const QString& source, const QString& target);

// Gives the open file Fd, a new file about to replace FileName, the mode and group of
// FileName (the superuser keeps its owner too), so a replaced file keeps who may use it.
// Nothing happens when FileName does not exist or Fd is not this user's file. Where the group
// cannot be kept, the group gets no more access than others have. Raises EInOutError when
// the mode cannot be set.
void TakeOverFileAccess(int fd, const QString& fileName);

// Special folders by their shell numbers; the ones the program uses are mapped to the
// desktop's standard locations. Trailing '/'; empty for a number without a folder.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;
QString GetSpecialFolder(int csidl);
// The machine setting "Common Documents" of "Software\Varnholt\Path", or the user's
// documents folder; trailing '/'.
QString GetCommonDocumentsFolder();
// True when the file exists and cannot be opened for reading and writing, or another
// process holds a lock on it.
bool IsFileInUse(const QString& fileName);
// The first Folder + "/" + FileName that exists; False and empty when none.
bool FindFileInFolders(const QString& fileName, const QStringList& folders, QString& path);

// The extension with its dot ('/p/a.geo' gives '.geo'); empty when the last path element
// has no '.'.
QString ExtractFileExtension(const QString& fileName);
// The file name without its extension.
QString RemoveFileExtension(const QString& fileName);
// Folder with a trailing '/' (unchanged when empty).
QString IncludeTrailingSeparator(const QString& folder);
// Folder without trailing '/'; the root folder stays "/".
QString ExcludeTrailingSeparator(const QString& folder);
