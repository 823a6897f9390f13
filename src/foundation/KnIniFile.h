#pragma once
// Ini files as the family's other systems read and write them: "[Section]" lines and
// "Key=Value" lines; section and key names compared ignoring ASCII case; names and values
// trimmed, a value enclosed in a pair of quotes loses them; no escaping and no lists; the
// order of sections, keys, comments and other lines is kept on rewriting; Booleans are
// written as 1 and 0. The first of two equal sections or keys is the one read and written.
// Files are read through the program's text layer (UTF-8 or Windows-1252) and saved
// atomically.

#include "KnErrors.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class TKIniFile
{
public:
  TKIniFile();
  // Reads the file when it exists; a missing file gives an empty ini. Raises EInOutError
  // when an existing file cannot be read.
  explicit TKIniFile(const QString& fileName);
  virtual ~TKIniFile();

  QString FileName() const { return FFileName; }
  void LoadFromFile(const QString& fileName);
  void LoadFromLines(const QStringList& lines);
  // The file's lines as they would be saved.
  QStringList Lines() const;
  // Raises EInOutError; the old file stays whole when saving fails.
  void SaveToFile(const QString& fileName) const;
  // Saves to FileName.
  void UpdateFile() const;

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  // Section names, and the key names of a section, in file order.
  QStringList ReadSections() const;
  QStringList ReadSection(const QString& section) const;

  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  // The default when the key is missing or its value is not a decimal integer.
  int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
  // An integer value is True when not 0; "true" and "false" are understood too; anything
  // else gives the default.
  bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
  // A number with '.' as decimal separator; the default when missing or malformed.
  double ReadFloat(const QString& section, const QString& key, double defaultValue) const;

  // Raises EIniFileError for a blank section or key name, a key holding '=' or starting with
  // ';' or '[', or names or values holding a line break (they would change the file's
  // structure). A value that reading would trim or unquote is written enclosed in quotes.
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);
  void WriteFloat(const QString& section, const QString& key, double value);
  bool DeleteKey(const QString& section, const QString& key);
  bool EraseSection(const QString& section);

private:
  struct TLine
  {
    QString Key;  // empty for a comment or another line
    QString Value;
    QString Text; // the line as read, for lines that are not keys
  };
  struct TSection
  {
    QString Name;  // empty for the lines before the first section
    bool HasHeader = false;
    std::vector<TLine> Lines;
    // The line of the first key of each name (ASCII case folded), so that looking up a key
    // does not scan the section: many writes into one section stay linear.
    QHash<QString, int> KeyLines;
    void IndexKeys();
  };
  int FindSection(const QString& section) const;
  int FindKey(const TSection& section, const QString& key) const;
  void IndexSections();

  QString FFileName;
  std::vector<TSection> FSections;
  // The first section of each name (ASCII case folded), so that finding a section does not
  // scan them all: many sections stay linear, as many keys do.
  QHash<QString, int> FSectionIndex;
};

LITHOVA_DECLARE_ERROR(EIniFileError, EKError);
