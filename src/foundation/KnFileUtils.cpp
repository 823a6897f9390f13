/*
 * Gathers the file work of the program: splitting names, writing and parsing the header of input
 * files, testing whether a file can be written, listing and deleting files, making temporary names
 * and copying with replacement. The functions keep no state between calls; a few change the
 * process's current folder or create files. Paths use '/', and a folder is given its trailing
 * separator before a name is appended. Failures come back as False with a message, as an empty
 * result, or as EInOutError, depending on the function.
 */
#include "KnFileUtils.h"

#include "KnRegistry.h"
#include "KnStrings.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTime>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Ends the name of a folder still to be searched in the work list of FindFiles. A file name cannot
// hold '/', so no found file can end like this.
const QString FolderMarker = QStringLiteral("/*/");

// The extension with its dot, from the last '.' of the last path element; empty when none.
qsizetype ExtensionStart(const QString& fileName)
{
  const qsizetype dot = fileName.lastIndexOf(u'.');
  const qsizetype sep = fileName.lastIndexOf(u'/');
  // The dot must lie behind the last separator: "a.b/c" has no extension. For ".profile" the whole
  // name counts as the extension.
  return dot > sep ? dot : -1;
}

QString ExtractFileExt(const QString& fileName)
{
  const qsizetype dot = ExtensionStart(fileName);
  return dot < 0 ? QString() : fileName.mid(dot);
}

bool IsHiddenName(const QString& name)
{
  return name.startsWith(u'.');
}

QString QuotedName(const QString& name)
{
  return QLatin1Char('\'') + name + QLatin1Char('\'');
}
} // namespace

QString ExtractFileExtension(const QString& fileName)
{
  return ExtractFileExt(fileName);
}

QString RemoveFileExtension(const QString& fileName)
{
  const qsizetype dot = ExtensionStart(fileName);
  return dot < 0 ? fileName : fileName.left(dot);
}

QString IncludeTrailingSeparator(const QString& folder)
{
  if (folder.isEmpty() || folder.endsWith(u'/'))
    return folder;
  return folder + u'/';
}

QString ExcludeTrailingSeparator(const QString& folder)
{
  QString result = folder;
  // Stops at one character, so the root folder "/" stays "/".
  while (result.size() > 1 && result.endsWith(u'/'))
    result.chop(1);
  return result;
}

// --- Input-file header -------------------------------------------------------------------------

void WriteInputFileHeader(TKTextWriter& f, const QString& fileName, const QString& title,
                          const QString& company, const QString& programName, const QString& version)
{
  // The order of these lines is a format: the CREATED BY line must be the eighth, because
  // ReadFileCreator goes by that position, and the marker must follow it directly for
  // ReadInputFileHeaderText.
  const QLocale locale = QLocale::system();
  f.WriteLine(title);
  f.WriteLine(QString(78, u'='));
  f.WriteLine(QStringLiteral("COMPANY    : ") + company);
  f.WriteLine(QString());
  f.WriteLine(QStringLiteral("DATE       : ") + locale.toString(QDate::currentDate(), QLocale::ShortFormat));
  f.WriteLine(QStringLiteral("TIME       : ") + locale.toString(QTime::currentTime(), QLocale::LongFormat));
  f.WriteLine(QStringLiteral("FILENAME   : ") + fileName);
  f.WriteLine(QStringLiteral("CREATED BY : ") + programName + QStringLiteral(" version ") + version);
  f.WriteLine(QLatin1String(HeaderMarkerEdge) + QLatin1String(BeginningOfDataMarker) + QLatin1String(HeaderMarkerEdge));
}

void StripInputFileHeader(QStringList& lines)
{
  const QLatin1String marker(BeginningOfDataMarker);
  qsizetype index = 0;
  // The marker line itself stays as the first line of the result. When no line holds the marker,
  // the index reaches the end and the list becomes empty.
  while (index < lines.size() && !lines[index].contains(marker))
    ++index;
  lines.erase(lines.begin(), lines.begin() + index);
}

void StripAfterEndOfInputData(QStringList& lines)
{
  const QString endLine = QLatin1String(EndOfInputDataLine);
  // The whole line must equal the marker apart from ASCII case. The first match is kept and
  // everything behind it goes.
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (SameTextAscii(lines[i], endLine))
    {
      lines.erase(lines.begin() + i + 1, lines.end());
      return;
    }
  // No end marker: the data run to the end of the file and are kept.
}

bool ReadInputFileHeaderText(TKTextReader& f, QString& programName, QString& versionText, int& lineCount)
{
  // Stays "Unknown" only when reading fails within the first seven lines; from then on
  // ParseCreatedByLine clears and sets the name.
  programName = QStringLiteral("Unknown");
  versionText.clear();
  bool result = false;
  try
  {
    QString line;
    for (int i = 0; i < 7; ++i)
    {
      line = f.ReadLine();
      // The count is added to what the caller passes in, so the caller must set its start value.
      ++lineCount;
    }
    for (;;)
    {
      // Each pass parses the line read before and then reads the next, so the result belongs to
      // the last line above the marker. In a header from WriteInputFileHeader the first pass
      // parses FILENAME and yields False, the second parses CREATED BY, and reading the marker
      // ends the loop.
      result = ParseCreatedByLine(line, programName, versionText);
      line = f.ReadLine();
      ++lineCount;
      if (line.contains(QLatin1String(HeaderMarkerEdge)) || f.Eof())
        break;
    }
    // Reaching the end means that the marker was missing or that no data follow it; neither counts
    // as a header.
    if (f.Eof())
      result = false;
  }
  catch (const std::exception&)
  {
    // A short or malformed file is not a header: the result so far stands.
  }
  return result;
}

bool ReadInputFileHeaderCounted(TKTextReader& f, QString& programName, int& version, int& lineCount)
{
  QString versionText;
  const bool result = ReadInputFileHeaderText(f, programName, versionText, lineCount);
  programName = UpperCaseAscii(programName);
  version = VersionTextToNumber(versionText);
  return result;
}

bool ReadInputFileHeader(TKTextReader& f, QString& programName, int& version)
{
  int lineCount = 0;
  return ReadInputFileHeaderCounted(f, programName, version, lineCount);
}

int VersionTextToNumber(const QString& versionText)
{
  const QStringList parts = versionText.split(u'.');
  int major = 0;
  int minor = 0;
  // A missing or unreadable part counts 0, so an empty text gives 0.
  if (!parts.isEmpty() && !TryStrToInt(parts[0], major))
    major = 0;
  if (parts.size() > 1 && !TryStrToInt(parts[1], minor))
    minor = 0;
  // "4.2" gives 4 * 100 + 2 * 10 = 420; further parts are ignored. The sum is built in 64 bits so
  // that a huge major number can be recognised and turned into 0 instead of overflowing.
  const qint64 number = qint64(major) * 100 + qint64(minor) * 10;
  return (number > INT_MAX || number < INT_MIN) ? 0 : int(number);
}

bool ReadFileCreator(const QString& fileName, QString& programName, QString& versionText)
{
  // Takes the eighth line by position and does not look for the marker, so it also answers for a
  // file whose header is cut off behind that line.
  TKTextReader reader = TKTextReader::FromFile(fileName);
  QString line;
  // A line past the end reads empty, as the header readers of the family's files do.
  for (int i = 0; i < 8; ++i)
    line = reader.Eof() ? QString() : reader.ReadLine();
  return ParseCreatedByLine(line, programName, versionText);
}

bool ParseCreatedByLine(const QString& line, QString& programName, QString& versionText)
{
  programName.clear();
  versionText.clear();
  qsizetype start = -1;
  const QString exactTag = QStringLiteral("CREATED BY : ");
  // The exact form is tried first because the shorter tag would leave the colon in the program
  // name.
  qsizetype pos = line.indexOf(exactTag);
  if (pos >= 0)
    start = pos + exactTag.size();
  else
  {
    // ASCII upper-casing keeps every index in place.
    pos = UpperCaseAscii(line).indexOf(QLatin1String("CREATED BY "));
    // 11 is the length of "CREATED BY ". "Created by Tool version 4.2" then gives "Tool" and
    // "4.2".
    if (pos >= 0)
      start = pos + 11;
  }
  if (start >= 0)
  {
    const QString rest = line.mid(start);
    const qsizetype v = rest.indexOf(QLatin1String("version "));
    // Without "version " the rest of the line is still delivered as the program name, but the
    // result is False because the version stays empty.
    if (v >= 0)
    {
      programName = TrimText(rest.left(v));
      versionText = TrimText(rest.mid(v + 8));
    }
    else
      programName = TrimText(rest);
  }
  return IsValidVersionText(versionText);
}

bool IsValidVersionText(const QString& text)
{
  // Allows one to four parts. "4..2", ".4" and "4." are refused.
  if (text.isEmpty() || text.count(u'.') > 3 || text.endsWith(u'.'))
    return false;
  const QStringList parts = text.split(u'.');
  // The loop leaves out the last part, which may therefore hold letters: "4.2b" is valid here,
  // "4b.2" is not.
  for (qsizetype i = 0; i + 1 < parts.size(); ++i)
  {
    if (parts[i].isEmpty())
      return false;
    for (QChar ch : parts[i])
      if (ch < u'0' || ch > u'9')
        return false;
  }
  return true;
}

// --- Paths and files ----------------------------------------------------------------------------

QString ShortenPathName(const QString& path, int maxLength)
{
  QString result = TrimText(path);
  const qsizetype back = result.indexOf(u'\\');
  const qsizetype slash = result.indexOf(u'/');
  if (back < 0 && slash < 0)
    return result;
  // When both kinds of slash occur, the one that comes first is taken as the separator for the
  // whole path.
  const QChar sep = (back >= 0 && (slash < 0 || back < slash)) ? QChar(u'\\') : QChar(u'/');
  const qsizetype first = result.indexOf(sep);
  bool removed = false;
  // The three characters are reserved for ".." and a separator. With a limit of 20,
  // "/data/jobs/new/plan.txt" (23) loses "data/" and "jobs/" and becomes "/../new/plan.txt" (16).
  // The last element is never cut, so a long file name can still exceed the limit.
  while (result.size() > maxLength - 3)
  {
    const qsizetype second = result.indexOf(sep, first + 1);
    if (second < 0)
      break;
    result.remove(first + 1, second - first);
    removed = true;
  }
  if (removed)
    result = result.left(first + 1) + QStringLiteral("..") + sep + result.mid(first + 1);
  return result;
}

bool IsCdRomFileSystem(const QByteArray& fileSystemType)
{
  return fileSystemType == "iso9660" || fileSystemType == "udf";
}

bool IsNetworkFileSystem(const QByteArray& fileSystemType)
{
  static const char* const types[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ncpfs",
                                      "fuse.sshfs", "davfs", "fuse.davfs2", "glusterfs", "ceph"};
  for (const char* type : types)
    if (fileSystemType == type)
      return true;
  return false;
}

QString CanWriteFailureMessage(const QString& fileName, const QString& drive, int errorCode, bool networkDrive)
{
  QString core;
  // The error code is asked before the network flag, so a write-protected or absent medium is
  // named as such on a network drive too.
  if (errorCode == EROFS)
    core = LangText(SDriveWriteProtected).arg(drive);
  else if (errorCode == ENOMEDIUM)
    core = LangText(SDriveNotReady).arg(drive);
  else if (networkDrive)
    core = LangText(SNetworkDrive).arg(drive) + u'\n' + LangText(SNoWritePermission);
  else
    core = u'\n' + LangText(SNoWritePermission);
  return LangText(SUnableToWriteFile).arg(QuotedName(fileName)) + u'\n' + core;
}

bool CanWriteFile(const QString& fileName, QString& message)
{
  message.clear();
  const QString name = TrimText(fileName);
  // The server decides what may be written there; nothing local can tell.
  if (IsDatabaseServerName(name))
    return true;
  const QFileInfo info(name);
  const auto fail = [&](const QString& reason)
  {
    message = LangText(SUnableToWriteFile).arg(QuotedName(name)) + u'\n' + reason;
    return false;
  };
  // A name ending in '/' would denote a folder, so it is answered like an empty name.
  if (name.isEmpty() || name.endsWith(u'/') || info.fileName().isEmpty())
    return fail(LangText(SFileNameEmpty));
  const QString folder = info.absolutePath();
  if (!QFileInfo(folder).isDir())
    return fail(LangText(SDirectoryNotExist).arg(folder));
  // The mount point stands in for the drive in the messages; without valid storage information the
  // folder is named instead.
  const QStorageInfo storage(folder);
  const QString drive = storage.isValid() ? storage.rootPath() : folder;
  if (storage.isValid() && IsCdRomFileSystem(storage.fileSystemType()))
    return fail(LangText(SDriveIsCdRom).arg(drive));
  // QFileInfo::exists follows links, so a broken link would skip the checks for existing files
  // below and pass for a new name.
  if (info.isSymLink() && !info.exists())
  {
    // A link that leads nowhere is no read-only file: say what it is.
    struct stat target{};
    // errno is read only after stat has failed; ELOOP tells links that lead in a circle from a
    // link whose target is missing.
    const bool loop = ::stat(QFile::encodeName(name).constData(), &target) != 0 && errno == ELOOP;
    return fail(LangText(SFileIs).arg(name) + u'\n' +
                (loop ? LangText(SLinkLoop) : LangText(SDanglingLink).arg(info.symLinkTarget())));
  }
  if (info.exists())
  {
    // The reasons are collected so that one message can name several, for instance read-only and
    // hidden. A single one is enough to refuse, so a hidden file is refused even when it is
    // writable.
    QStringList kinds;
    if (!info.isWritable())
      kinds.append(LangText(SReadOnlyFile));
    if (IsHiddenName(info.fileName()))
      kinds.append(LangText(SHiddenFile));
    if (info.exists() && !info.isFile() && !info.isDir())
      kinds.append(LangText(SSystemFile));
    if (info.isDir())
      kinds.append(LangText(SDirectoryFile));
    if (!kinds.isEmpty())
      return fail(LangText(SFileIs).arg(name) + u'\n' + kinds.join(u'\n'));
  }
  // Creating a real file is the test, since permission bits do not show a read-only mount or a
  // full disk. mkstemp writes the final name into the pattern, which unlink then uses.
  QByteArray pattern = QFile::encodeName(IncludeTrailingSeparator(folder) + QStringLiteral("ABCXXXXXX"));
  const int fd = ::mkstemp(pattern.data());
  if (fd >= 0)
  {
    ::close(fd);
    ::unlink(pattern.constData());
    return true;
  }
  // Kept at once, because the storage calls below may overwrite errno.
  const int errorCode = errno;
  message = CanWriteFailureMessage(name, drive, errorCode,
                                   storage.isValid() && IsNetworkFileSystem(storage.fileSystemType()));
  return false;
}

void EnsureDriveCurrentDir(const QString& fileName)
{
  // The current folder can vanish while the program runs, for example when it is deleted or
  // unmounted.
  if (QFileInfo(QDir::currentPath()).isDir())
    return;
  const QString folder = QFileInfo(fileName).absolutePath();
  if (!fileName.isEmpty() && QFileInfo(folder).isDir() && QDir::setCurrent(folder))
    return;
  // The root folder exists in any case, so it is the last resort when the file's folder cannot be
  // entered.
  QDir::setCurrent(QDir::rootPath());
}

bool EnsureCurrentDirExists(const QString& fileName)
{
  if (QFileInfo(QDir::currentPath()).isDir())
    return true;
  // False reports that the old current folder was gone; it does not say whether this change
  // succeeded.
  QDir::setCurrent(QFileInfo(fileName).absolutePath());
  return false;
}

void ListFoldersRecursive(const QString& folder, QStringList& list)
{
  // A folder is entered before its subfolders, and the starting folder is listed without a test
  // that it exists.
  list.append(folder);
  const QFileInfoList entries =
    QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& entry : entries)
  {
    // Following links could lead back to a parent folder and recurse without end.
    if (entry.isSymLink() || IsHiddenName(entry.fileName()))
      continue;
    ListFoldersRecursive(IncludeTrailingSeparator(folder) + entry.fileName(), list);
  }
}

QString ReplaceExtensionChar(const QString& fileName, QChar ch, bool lowerFirst)
{
  if (fileName.isEmpty())
    return QString();
  const qsizetype dot = ExtensionStart(fileName);
  if (dot < 0)
    return fileName + u'.' + ch;
  QString ext = fileName.mid(dot);
  if (lowerFirst)
    ext = LowerCaseAscii(ext);
  // The extension includes its dot, so index 3 is its third letter: with 's', "plan.dwg" becomes
  // "plan.dws" and "plan.kn" becomes "plan.kns". A name without extension, "plan", becomes
  // "plan.s" above.
  if (ext.size() >= 4)
    ext[3] = ch;
  else
    ext.append(ch);
  return fileName.left(dot) + ext;
}

QString MakeSettingsFileName(const QString& fileName)
{
  // A server project has no local folder to put settings beside, so its file goes to the user's
  // application data folder.
  if (IsDatabaseServerName(fileName))
    return ServerProjectSettingsFileName(fileName);
  return ReplaceExtensionChar(fileName, u's', false);
}

QString ServerProjectSettingsFileName(const QString& serverName)
{
  // One file name, whatever the server name holds: every character but letters, digits, '-'
  // and '_' (and '.' not first) is written as '%' and its UTF-8 bytes, so that no folder, no
  // ".." and no hidden name can come of it; a name too long for a file keeps its start and a
  // hash of the whole.
  const QByteArray bytes = ReplaceExtensionChar(TrimText(serverName), u's', false).toUtf8();
  QString name;
  for (qsizetype i = 0; i < bytes.size(); ++i)
  {
    const char c = bytes[i];
    // Works on UTF-8 bytes, so a letter outside ASCII is written as several escapes. A dot in
    // first place is escaped to keep the name from being hidden.
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || (c == '.' && i > 0);
    // ':' becomes "%3A" and '/' becomes "%2F". Upper-casing applies to the escape alone, so plain
    // letters keep their case.
    name += plain ? QString(QLatin1Char(c))
                  : QStringLiteral("%%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')).toUpper();
  }
  // Linux file systems commonly allow 255 bytes for a name. The 40 hash digits keep two long names
  // apart that share their first 150 characters.
  if (name.size() > 200)
    name = name.left(150) + u'-' +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()) +
           ExtractFileExt(name);
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/server projects/") + name;
}

QString EnsureFileExtension(const QString& fileName, const QString& ext)
{
  // The comparison is case-sensitive: "a.TXT" with "txt" becomes "a.TXT.txt".
  if (ExtractFileExt(fileName) == u'.' + ext)
    return fileName;
  return fileName + u'.' + ext;
}

QString GetTempFolder()
{
  return IncludeTrailingSeparator(QDir::tempPath());
}

namespace
{
QByteArray TempPattern(const QString& prefix)
{
  // A separator in the prefix would move the new file or folder out of the temporary folder.
  if (prefix.contains(u'/'))
    throw EInOutError(QStringLiteral("A temporary name prefix must not hold a folder: %1").arg(prefix));
  return QFile::encodeName(GetTempFolder() + prefix + QStringLiteral("XXXXXX"));
}
} // namespace

QString MakeTempFileName(const QString& prefix)
{
  QByteArray pattern = TempPattern(prefix);
  // mkstemp creates the file in the same step as it picks the name, so no other process can take
  // it in between. The empty file stays, and the caller has to remove it.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0)
    throw EInOutError(QStringLiteral("Cannot create a temporary file in %1: %2")
                        .arg(GetTempFolder(), QString::fromLocal8Bit(strerror(errno))));
  ::close(fd);
  return QFile::decodeName(pattern);
}

QString CreateUniqueTempFolder(const QString& prefix)
{
  QByteArray pattern = TempPattern(prefix);
  // mkdtemp gives access to the owner alone. The caller has to remove the folder.
  if (!::mkdtemp(pattern.data()))
    throw EInOutError(QStringLiteral("Cannot create a temporary folder in %1: %2")
                        .arg(GetTempFolder(), QString::fromLocal8Bit(strerror(errno))));
  return IncludeTrailingSeparator(QFile::decodeName(pattern));
}

std::optional<QStringList> FindFiles(const QString& folder, const QString& mask, int attributes)
{
  // "*.*" means every file here, including names without a dot, which the wildcard taken literally
  // would miss.
  const QString pattern = (mask == QLatin1String("*.*") || mask.isEmpty()) ? QStringLiteral("*") : mask;
  const QRegularExpression matcher(QRegularExpression::wildcardToRegularExpression(pattern));
  const bool withHidden = (attributes & faHidden) != 0;
  QStringList work;
  QSet<QString> inWork;  // the names in Work, for the duplicate test of large folders
  const auto add = [&work, &inWork](const QString& name)
  {
    if (inWork.contains(name))
      return;
    work.append(name);
    inWork.insert(name);
  };
  // The folder passed in must end with '/', because names are appended to it directly.
  const auto scan = [&](const QString& dir)
  {
    const QFileInfoList entries =
      QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    // Subfolders are queued whatever the mask says, since matching files may lie deeper. Linked
    // folders are left out, which prevents endless searches.
    if (attributes & faDirectory)
      for (const QFileInfo& entry : entries)
        if (entry.isDir() && !entry.isSymLink() && (withHidden || !IsHiddenName(entry.fileName())))
          add(dir + entry.fileName() + FolderMarker);
    for (const QFileInfo& entry : entries)
    {
      // isDir is also true for a link to a folder, so such a link is not listed as a file either.
      if (entry.isDir() || !matcher.match(entry.fileName()).hasMatch())
        continue;
      if (!withHidden && IsHiddenName(entry.fileName()))
        continue;
      // Sockets, devices and broken links are neither folders nor regular files and need the
      // system attribute.
      if (!entry.isFile() && !(attributes & faSysFile))
        continue;
      add(dir + entry.fileName());
    }
  };

  scan(IncludeTrailingSeparator(folder));
  // Nothing at all in the first folder gives nullopt, while subfolders that turn out to hold no
  // match give an empty list.
  if (work.isEmpty())
    return std::nullopt;
  QStringList result;
  while (!work.isEmpty())
  {
    // Taking from the end makes the list a stack. With "sub", "a.txt" and "b.txt" the files come
    // out as b, a, and then the contents of "sub".
    const QString last = work.takeLast();
    inWork.remove(last);
    if (last.endsWith(FolderMarker))
      scan(last.chopped(FolderMarker.size() - 1));
    else
      result.append(last);
  }
  return result;
}

int DeleteFiles(const QString& folder, const QString& mask, int attributes)
{
  const std::optional<QStringList> files = FindFiles(folder, mask, attributes);
  if (!files)
    return 0;
  for (qsizetype i = files->size() - 1; i >= 0; --i)
    QFile::remove(files->at(i));
  return int(files->size());
}

bool IsAccessDatabaseFile(const QString& fileName)
{
  return SameTextAscii(ExtractFileExt(fileName), QStringLiteral(".mdb"));
}

bool IsInterbaseDatabaseFile(const QString& fileName)
{
  const QString ext = ExtractFileExt(fileName);
  return SameTextAscii(ext, QStringLiteral(".gdb")) || SameTextAscii(ext, QStringLiteral(".fdb"));
}

bool IsDatabaseServerName(const QString& name)
{
  // Matches "host:/path" and, with a port, "host/3050:/path".
  static const QRegularExpression pattern(QStringLiteral("^([A-Za-z0-9._-]+)(/[0-9]{1,5})?:/"));
  const QRegularExpressionMatch match = pattern.match(TrimText(name));
  if (!match.hasMatch())
    return false;
  // A single letter before the colon is a drive, as in "C:/plans", unless a port follows it.
  return match.capturedLength(1) > 1 || match.capturedLength(2) > 0;
}

QString GetSpecialFolder(int csidl)
{
  QString folder;
  switch (csidl)
  {
  case CSIDL_DESKTOP:
    folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    break;
  case CSIDL_PERSONAL:
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    break;
  case CSIDL_APPDATA:
    folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    break;
  case CSIDL_LOCAL_APPDATA:
    folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    break;
  case CSIDL_COMMON_DOCUMENTS:
  {
    // The folder set in the machine's registry wins; a missing key or a blank value falls back to
    // the user's documents folder.
    TKRegistry registry(TKRegistryRoot::LocalMachine);
    if (registry.OpenKeyReadOnly(QLatin1String(RegistryVendorKey) + QStringLiteral("\\Path")))
      folder = TrimText(registry.ReadStringDef(QStringLiteral("Common Documents"), QString()));
    if (folder.isEmpty())
      folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    break;
  }
  default:
    break;
  }
  // An unknown number leaves the name empty, and the separator is not added to an empty name, so
  // the result never turns into the root folder.
  return IncludeTrailingSeparator(folder);
}

QString GetCommonDocumentsFolder()
{
  return GetSpecialFolder(CSIDL_COMMON_DOCUMENTS);
}

bool IsFileInUse(const QString& fileName)
{
  const QFileInfo info(fileName);
  if (!info.exists() || !info.isFile())
    return false;
  const QByteArray path = QFile::encodeName(fileName);
  const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
  // A file that cannot be opened for reading and writing counts as in use, so missing permission
  // gives True as well.
  if (fd < 0)
    return true;
  // The attempt does not wait. These locks are advisory, so a program that has the file open
  // without locking it is not noticed. A lock obtained here ends with the close.
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

bool FindFileInFolders(const QString& fileName, const QStringList& folders, QString& path)
{
  path.clear();
  if (TrimText(fileName).isEmpty())
    return false;
  for (const QString& folder : folders)
  {
    const QString candidate = IncludeTrailingSeparator(folder) + fileName;
    // Folders are tried in list order and the first hit ends the search. A folder of that name
    // counts as a hit too.
    if (QFileInfo::exists(candidate))
    {
      path = candidate;
      return true;
    }
  }
  return false;
}

void CopyFileReplacing(const QString& source, const QString& target)
{
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly))
    throw EInOutError(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
  // QSaveFile writes to a temporary file and replaces the target on commit, so a failed copy
  // leaves the old target as it was.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly))
    throw EInOutError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
  QByteArray buffer;
  while (!in.atEnd())
  {
    // Copies in blocks of 1 MiB, so memory use does not grow with the file.
    buffer = in.read(1 << 20);
    // After a read error atEnd may stay False, so without this exit the loop might not end. The
    // error is reported after the loop.
    if (buffer.isEmpty() && in.error() != QFileDevice::NoError)
      break;
    if (out.write(buffer) != buffer.size())
    {
      // The reason is taken before cancelling, so the message describes the failed write.
      const QString reason = out.errorString();
      out.cancelWriting();
      throw EInOutError(QStringLiteral("Cannot write %1: %2").arg(target, reason));
    }
  }
  if (in.error() != QFileDevice::NoError)
  {
    out.cancelWriting();
    throw EInOutError(QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
  }
  CommitSaveFile(out, target);
}

void TakeOverFileAccess(int fd, const QString& fileName)
{
  struct stat old = {};
  struct stat now = {};
  // Without an earlier regular file there are no permissions to take over, and the new file keeps
  // its own.
  if (::stat(QFile::encodeName(fileName).constData(), &old) != 0 || !S_ISREG(old.st_mode))
    return;
  // A new file that belongs to another user is left alone, since changing the mode is a right of
  // its owner.
  if (::fstat(fd, &now) != 0 || now.st_uid != ::geteuid())
    return;
  // Only the read, write and execute bits are carried over, not set-user-ID, set-group-ID or
  // sticky.
  mode_t mode = old.st_mode & 0777;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid)
  {
    // Only root may give a file away; for other users -1 tells fchown to leave the owner and
    // change just the group.
    const uid_t owner = ::geteuid() == 0 ? old.st_uid : static_cast<uid_t>(-1);
    // If the group could not be set, the old group rights would go to a different group. That
    // group then gets the rights of others: 0664 becomes 0644 and 0660 becomes 0600.
    if (::fchown(fd, owner, old.st_gid) != 0 && now.st_gid != old.st_gid)
      mode = (mode & ~mode_t(S_IRWXG)) | ((mode & S_IRWXO) << 3);
  }
  if (::fchmod(fd, mode) != 0)
    throw EInOutError(QStringLiteral("Cannot give the new %1 the permissions of the old one: %2")
                        .arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
}
