/*
 * Holds the statements that create the soil database in its Interbase and Access forms, cuts
 * scripts into single statements, recognises which schema object a statement makes, and picks the
 * update scripts that lead to a required version. Blank lines are the separator that ties the
 * creation scripts to the splitter, so a statement must not contain one. Update scripts carry
 * their database name and version in the file name, and the naming, extracting and selecting
 * functions all depend on that layout. The folder search returns sorted paths that can serve as
 * the selection's candidate list. None of the functions here executes SQL.
 */
#include "KnSoilDataModuleScripts.h"

#include "KnErrors.h"
#include "KnUtils.h"
#include "KnWinUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace
{

// Firebird/InterBase variant: every key is filled by a generator through a trigger.
const char* const CreateInterbaseScript = R"SQL(CREATE TABLE DBINFO
(
  DI_NR INTEGER NOT NULL,
  DI_DBNAME CHAR(64),
  DI_DBVERSION CHAR(64),
  CONSTRAINT PK_DBINFO PRIMARY KEY (DI_NR)
);

CREATE GENERATOR DI_NR_GEN;

CREATE TRIGGER CREATE_DI_NR FOR DBINFO
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  NEW.DI_NR = GEN_ID(DI_NR_GEN, 1);
END;

CREATE TABLE APPLICATIONINFO
(
  AI_NR INTEGER NOT NULL,
  AI_MODULESELECTION BLOB SUB_TYPE 0 SEGMENT SIZE 80,
  CONSTRAINT PK_APPLICATIONINFO PRIMARY KEY (AI_NR)
);

CREATE GENERATOR AI_NR_GEN;

CREATE TRIGGER CREATE_AI_NR FOR APPLICATIONINFO
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  NEW.AI_NR = GEN_ID(AI_NR_GEN, 1);
END

CREATE TABLE MATERIALS
(
  MA_NR INTEGER NOT NULL,
  MA_NAME CHAR(128),
  MA_DESCR CHAR(240),
  MA_INDEX INTEGER,
  CONSTRAINT PK_MATERIALS PRIMARY KEY (MA_NR)
);

CREATE GENERATOR ma_nr_gen

CREATE TRIGGER CREATE_MA_NR FOR MATERIALS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  NEW.MA_NR = GEN_ID(MA_NR_GEN, 1);
END

CREATE TABLE PARAMETERNAMES
(
  PN_NR INTEGER NOT NULL,
  PN_NAME CHAR(64),
  CONSTRAINT PK_PARAMETERNAMES PRIMARY KEY (PN_NR)
);

CREATE GENERATOR pn_nr_gen

CREATE TRIGGER CREATE_PN_NR FOR PARAMETERNAMES
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  NEW.PN_NR = GEN_ID(PN_NR_GEN, 1);
END

CREATE TABLE PARAMETERVALUES
(
  PV_NR INTEGER NOT NULL,
  MA_NR INTEGER,
  PN_NR INTEGER,
  PV_VALUE DOUBLE PRECISION,
  CONSTRAINT PK_PARAMETERVALUES PRIMARY KEY (PV_NR)
);

CREATE GENERATOR pv_nr_gen

CREATE TRIGGER CREATE_PV_NR FOR PARAMETERVALUES
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  NEW.PV_NR = GEN_ID(PV_NR_GEN, 1);
END

CREATE TABLE SIGMATAUNAMES
(
  ST_NR INTEGER NOT NULL,
  ST_NAME CHAR(64),
  CONSTRAINT PK_SIGMATAUNAMES PRIMARY KEY (ST_NR)
);

CREATE GENERATOR st_nr_gen

CREATE TRIGGER CREATE_ST_NR FOR SIGMATAUNAMES
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  NEW.ST_NR = GEN_ID(ST_NR_GEN, 1);
END

CREATE TABLE SIGMATAUVALUES
(
  SV_NR INTEGER NOT NULL,
  ST_NR INTEGER,
  SV_VALNR INTEGER,
  SV_SIGMA DOUBLE PRECISION,
  SV_TDES DOUBLE PRECISION,
  SV_TCHAR DOUBLE PRECISION,
  SV_TMVAL DOUBLE PRECISION,
  CONSTRAINT PK_SIGMATAUVALUES PRIMARY KEY (SV_NR)
);

CREATE GENERATOR sv_nr_gen

CREATE TRIGGER CREATE_SV_NR FOR SIGMATAUVALUES
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  NEW.SV_NR = GEN_ID(SV_NR_GEN, 1);
END

ALTER TABLE PARAMETERVALUES
  ADD CONSTRAINT FK_PARAMETE_RELATION__MATERIAL FOREIGN KEY (MA_NR)
  REFERENCES MATERIALS (MA_NR);

ALTER TABLE PARAMETERVALUES
  ADD CONSTRAINT FK_PARAMETE_RELATION__PARAMETE FOREIGN KEY (PN_NR)
  REFERENCES PARAMETERNAMES (PN_NR);

ALTER TABLE SIGMATAUVALUES
  ADD CONSTRAINT FK_SIGMATAU_RELATION__SIGMATAU FOREIGN KEY (ST_NR)
  REFERENCES SIGMATAUNAMES (ST_NR);
)SQL";

// Access variant: counter columns instead of generators and triggers.
const char* const CreateAccessScript = R"SQL(CREATE TABLE DBINFO
(
  DI_NR AUTOINCREMENT NOT NULL,
  DI_DBNAME VARCHAR(64),
  DI_DBVERSION VARCHAR(64),
  CONSTRAINT PK_DBINFO PRIMARY KEY (DI_NR)
);

CREATE TABLE APPLICATIONINFO
(
  AI_NR AUTOINCREMENT NOT NULL,
  AI_MODULESELECTION OLEOBJECT,
  CONSTRAINT PK_APPLICATIONINFO PRIMARY KEY (AI_NR)
);

CREATE TABLE MATERIALS
(
  MA_NR AUTOINCREMENT NOT NULL,
  MA_NAME CHAR(128),
  MA_DESCR CHAR(240),
  MA_INDEX INTEGER,
  CONSTRAINT PK_MATERIALS PRIMARY KEY (MA_NR)
);

CREATE TABLE PARAMETERNAMES
(
  PN_NR AUTOINCREMENT NOT NULL,
  PN_NAME CHAR(64),
  CONSTRAINT PK_PARAMETERNAMES PRIMARY KEY (PN_NR)
);

CREATE TABLE PARAMETERVALUES
(
  PV_NR AUTOINCREMENT NOT NULL,
  MA_NR INTEGER,
  PN_NR INTEGER,
  PV_VALUE DOUBLE,
  CONSTRAINT PK_PARAMETERVALUES PRIMARY KEY (PV_NR)
);

CREATE TABLE SIGMATAUNAMES
(
  ST_NR AUTOINCREMENT NOT NULL,
  ST_NAME CHAR(64),
  CONSTRAINT PK_SIGMATAUNAMES PRIMARY KEY (ST_NR)
);

CREATE TABLE SIGMATAUVALUES
(
  SV_NR AUTOINCREMENT NOT NULL,
  ST_NR INTEGER,
  SV_VALNR INTEGER,
  SV_SIGMA DOUBLE,
  SV_TDES DOUBLE,
  SV_TCHAR DOUBLE,
  SV_TMVAL DOUBLE,
  CONSTRAINT PK_SIGMATAUVALUES PRIMARY KEY (SV_NR)
);

ALTER TABLE PARAMETERVALUES
  ADD CONSTRAINT FK_PARAMETE_RELATION__MATERIAL FOREIGN KEY (MA_NR)
  REFERENCES MATERIALS (MA_NR);

ALTER TABLE PARAMETERVALUES
  ADD CONSTRAINT FK_PARAMETE_RELATION__PARAMETE FOREIGN KEY (PN_NR)
  REFERENCES PARAMETERNAMES (PN_NR);

ALTER TABLE SIGMATAUVALUES
  ADD CONSTRAINT FK_SIGMATAU_RELATION__SIGMATAU FOREIGN KEY (ST_NR)
  REFERENCES SIGMATAUNAMES (ST_NR);
)SQL";

// The raw literals end in a newline, so splitting leaves an empty last element, which is removed.
// Blank lines further up stay, because SplitScriptStatements needs them to tell statements apart.
QStringList SplitScript(const char* script)
{
  QStringList lines = QString::fromUtf8(script).split(u'\n');
  while (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

} // namespace

QStringList CreateInterbaseScriptLines()
{
  return SplitScript(CreateInterbaseScript);
}

// The index statements are appended from AccessIndexStatements rather than written into the script
// text, so both uses share one definition. The empty line put before each index statement makes it
// a statement of its own when the lines are split.
QStringList CreateAccessScriptLines()
{
  QStringList lines = SplitScript(CreateAccessScript);
  for (const QString& statement : AccessIndexStatements())
    lines << QString() << statement;
  return lines;
}

const QStringList& AccessIndexStatements()
{
  // Built once on first use and kept until the program ends, so the returned reference stays valid
  // for callers.
  static const QStringList statements = {
    QStringLiteral("CREATE INDEX IX_PARAMETERVALUES_MA_NR ON PARAMETERVALUES (MA_NR);"),
    QStringLiteral("CREATE INDEX IX_SIGMATAUVALUES_ST_NR ON SIGMATAUVALUES (ST_NR);"),
  };
  return statements;
}

std::vector<TKScriptStatement> SplitScriptStatements(const QStringList& lines)
{
  std::vector<TKScriptStatement> statements;
  QStringList current;
  int firstLine = 0;
  // Does nothing when no lines are collected, so runs of blank lines and an empty script produce
  // no empty statements.
  auto finish = [&] {
    if (!current.isEmpty())
      statements.push_back({current.join(u'\n'), firstLine});
    current.clear();
  };
  for (qsizetype i = 0; i < lines.size(); ++i)
  {
    // Lines are trimmed before they are joined, so the statement text loses its indentation but
    // keeps its line breaks.
    const QString text = TrimText(lines[i]);
    // A line starting with a slash is dropped and also ends the statement collected so far, just
    // as a blank line does.
    if (text.isEmpty() || text.startsWith(u'/'))
    {
      finish();
      continue;
    }
    // Only the first line of a statement sets the number; it is one-based, while i counts from
    // zero.
    if (current.isEmpty())
      firstLine = static_cast<int>(i) + 1;
    current.append(text);
  }
  // The last statement usually has no blank line after it, so it must be closed here or it would
  // be lost.
  finish();
  return statements;
}

namespace
{

struct TKToken
{
  QString Text;
  // Set for names written in double quotes or square brackets; Text then holds the name without
  // its delimiters.
  bool Quoted = false;

  // A quoted name never counts as a keyword, so a table called "INDEX" in quotes is still read as
  // a name.
  bool Is(const char* word) const { return !Quoted && SameTextAscii(Text, QLatin1String(word)); }
};

// The leading words of a statement: names, keywords and quoted names; punctuation ends a
// word and is dropped. Enough to see what a statement makes, no more.
std::vector<TKToken> LeadingTokens(const QString& statement, size_t wanted)
{
  std::vector<TKToken> tokens;
  qsizetype i = 0;
  const qsizetype n = statement.size();
  while (i < n && tokens.size() < wanted)
  {
    const QChar c = statement[i];
    if (c == u'"' || c == u'[')
    {
      const QChar close = c == u'"' ? u'"' : u']';
      const qsizetype end = statement.indexOf(close, i + 1);
      // A quote that is never closed ends the scan; the tokens found before it are still returned.
      if (end < 0)
        break;
      tokens.push_back({statement.mid(i + 1, end - i - 1), true});
      i = end + 1;
      continue;
    }
    if (c.isLetterOrNumber() || c == u'_' || c == u'$')
    {
      const qsizetype start = i;
      while (i < n && (statement[i].isLetterOrNumber() || statement[i] == u'_' || statement[i] == u'$'))
        ++i;
      tokens.push_back({statement.mid(start, i - start), false});
      continue;
    }
    ++i;
  }
  return tokens;
}

} // namespace

// Reads the object from the position of the words alone, without parsing the rest of the
// statement. A statement that matches no known form returns the default-constructed object. CREATE
// TRIGGER CREATE_DI_NR FOR DBINFO gives a Trigger named CREATE_DI_NR with owner table DBINFO.
TKScriptObject ScriptStatementObject(const QString& statement)
{
  // The longest form looked at, CREATE UNIQUE DESC INDEX name ON table, needs seven tokens, so ten
  // leave some room.
  const std::vector<TKToken> t = LeadingTokens(statement, 10);
  TKScriptObject object;
  // Reading past the end yields an empty unquoted token that matches no keyword, so the checks
  // below need no length tests of their own.
  auto at = [&](size_t i) -> const TKToken& {
    static const TKToken none;
    return i < t.size() ? t[i] : none;
  };
  // An empty name leaves the object untouched, so a truncated statement such as CREATE TABLE
  // reports nothing.
  auto named = [&](TKScriptObject::TKind kind, const TKToken& name, const QString& table) {
    if (name.Text.isEmpty())
      return;
    object.Kind = kind;
    object.Name = name.Text;
    object.Quoted = name.Quoted;
    object.OwnerTable = table;
  };
  if (at(0).Is("CREATE"))
  {
    if (at(1).Is("TABLE"))
      named(TKScriptObject::Table, at(2), QString());
    else if (at(1).Is("GENERATOR") || at(1).Is("SEQUENCE"))
      named(TKScriptObject::Generator, at(2), QString());
    else if (at(1).Is("TRIGGER"))
      named(TKScriptObject::Trigger, at(2), at(3).Is("FOR") ? at(4).Text : QString());
    else
    {
      // UNIQUE and the sort direction are optional, so i moves past them to INDEX. In CREATE
      // UNIQUE DESC INDEX it goes from 1 to 3, the name is then token 4 and the table token 6.
      size_t i = 1;
      if (at(i).Is("UNIQUE"))
        ++i;
      if (at(i).Is("ASC") || at(i).Is("ASCENDING") || at(i).Is("DESC") || at(i).Is("DESCENDING"))
        ++i;
      if (at(i).Is("INDEX"))
        named(TKScriptObject::Index, at(i + 1), at(i + 2).Is("ON") ? at(i + 3).Text : QString());
    }
  }
  else if (at(0).Is("ALTER") && at(1).Is("TABLE") && !at(2).Text.isEmpty() && at(3).Is("ADD"))
  {
    const QString table = at(2).Text;
    // The word COLUMN may be left out, so whatever follows ADD is taken as a column name unless it
    // starts an unnamed constraint. ADD FOREIGN KEY therefore reports no object, while ADD MA_X
    // INTEGER reports the column MA_X.
    if (at(4).Is("CONSTRAINT"))
      named(TKScriptObject::Constraint, at(5), table);
    else if (at(4).Is("COLUMN"))
      named(TKScriptObject::Column, at(5), table);
    else if (!at(4).Is("PRIMARY") && !at(4).Is("FOREIGN") && !at(4).Is("UNIQUE") && !at(4).Is("CHECK"))
      named(TKScriptObject::Column, at(4), table);
  }
  return object;
}

// Builds the part of a script name before the version: database "Soil" and kind "X" give
// "Update_Soil_X_", as in Update_Soil_X_1.2.sql.
QString UpdateScriptPrefix(const QString& databaseName, const QString& kindCode)
{
  return QStringLiteral("Update_") + TrimText(databaseName) + u'_' + kindCode + u'_';
}

QString UpdateScriptBaseName(const QString& fileName)
{
  // completeBaseName, not baseName: the version's dots are part of the name.
  return QFileInfo(fileName).completeBaseName();
}

QString ExtractUpdateScriptDatabaseNameOf(const QString& scriptName)
{
  // Skips the seven characters of "Update_" without checking them; a shorter name gives an empty
  // result. "Update_Soil_X_1.2" leaves "Soil_X_1.2", which is then cut to "Soil".
  QString rest = scriptName.mid(7);
  const qsizetype underscore = rest.indexOf(u'_');
  if (underscore >= 0)
    rest.truncate(underscore);
  return TrimText(rest);
}

QString ExtractUpdateScriptVersionOf(const QString& scriptName)
{
  // The version is what follows the last underscore. Without an underscore the index is -1 and the
  // whole name is returned, which the version check then has to reject.
  const qsizetype underscore = scriptName.lastIndexOf(u'_');
  return TrimText(scriptName.mid(underscore + 1));
}

namespace
{

// A version that does not parse is no version: such a file is not an update script.
bool TryIsVersionLower(const QString& a, const QString& b, bool& lower)
{
  try
  {
    lower = IsVersionLower(a, b);
    return true;
  }
  catch (const EConvertError&)
  {
    return false;
  }
}

} // namespace

// Keeps scripts above the stored version and up to and including the required one, in ascending
// order. With stored 1.1 and required 1.4, scripts 1.1, 1.2, 1.4 and 1.5 leave 1.2 and 1.4. The
// files are appended to kept, which is not cleared first. The return value tells whether a kept
// script carries exactly the required version.
bool SelectUpdateScripts(const QStringList& files, const QString& prefix, const QString& databaseName,
  const QString& requiredVersion, const QString& storedVersion, QStringList& kept)
{
  struct TCandidate
  {
    QString File;
    QString Version;
  };
  std::vector<TCandidate> candidates;
  for (const QString& file : files)
  {
    const QString name = UpdateScriptBaseName(file);
    if (!name.contains(prefix))
      continue;
    // The prefix may match anywhere in the name, so the database name is also compared at its
    // fixed position.
    if (!SameTextAscii(ExtractUpdateScriptDatabaseNameOf(name), databaseName))
      continue;
    const QString version = ExtractUpdateScriptVersionOf(name);
    bool aboveRequired = false;
    if (!TryIsVersionLower(requiredVersion, version, aboveRequired) || aboveRequired)
      continue;
    // An empty stored version means there is no lower limit.
    if (!storedVersion.isEmpty())
    {
      bool aboveStored = false;
      if (!TryIsVersionLower(storedVersion, version, aboveStored) || !aboveStored)
        continue;
    }
    candidates.push_back({file, version});
  }
  // Selection sort: the smallest remaining version is swapped into each position in turn;
  // of equal versions the first found wins.
  for (size_t i = 0; i < candidates.size(); ++i)
  {
    size_t smallest = i;
    for (size_t j = i + 1; j < candidates.size(); ++j)
      if (CompareVersions(candidates[j].Version, candidates[smallest].Version, true) < 0)
        smallest = j;
    if (smallest != i)
      std::swap(candidates[i], candidates[smallest]);
  }
  bool reachesRequired = false;
  for (const TCandidate& candidate : candidates)
  {
    // Compared as text, not by version order, so the spelling must match the required version.
    if (candidate.Version == requiredVersion)
      reachesRequired = true;
    kept.append(candidate.File);
  }
  return reachesRequired;
}

// Searches subfolders too and includes hidden and system files. An empty or missing folder gives
// an empty list.
QStringList ListUpdateScriptFiles(const QString& folder)
{
  QStringList result;
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    return result;
  // Without FollowSymlinks the iterator does not descend into linked folders; NoSymLinks
  // leaves linked files out.
  QDirIterator it(folder, {QStringLiteral("*.sql")},
    QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext())
    result.append(it.next());
  // The iterator promises no particular order, so sorting makes the result repeatable.
  result.sort();
  return result;
}

// Both paths are resolved to canonical form first, so links and ".." parts cannot make an outside
// path look like an inside one. The folder itself counts as inside.
bool IsInsideFolderTree(const QString& path, const QString& folder)
{
  const QString canonicalPath = QFileInfo(path).canonicalFilePath();
  const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
  // canonicalFilePath returns an empty string for something that does not exist, so both paths
  // must exist for a true result.
  if (canonicalPath.isEmpty() || canonicalFolder.isEmpty())
    return false;
  if (canonicalPath == canonicalFolder)
    return true;
  // The closing slash keeps /data/upgrade from counting as inside /data/up. A root folder already
  // ends in one and must not get a second.
  const QString root = canonicalFolder.endsWith(u'/') ? canonicalFolder : canonicalFolder + u'/';
  return canonicalPath.startsWith(root);
}
