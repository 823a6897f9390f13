#pragma once
// The version section of input files: pairs of a program or component name and the number
// of the file format it wrote, between a start and an end tag:
//   [VERSION]
//   Brackwell=5
//   [END OF VERSION]
// Former program names are renamed to the current ones as the section is read.

#include "KnErrors.h"

#include <QString>
#include <QStringList>
#include <vector>

class TKTextReader;

LITHOVA_DECLARE_ERROR(EFileVersionError, EKError);

struct TAlias
{
  QString OldName;
  QString NewName;
};
using TAliases = std::vector<TAlias>;

class TKFileVersion
{
public:
  TKFileVersion();
  virtual ~TKFileVersion();

  void Clear() { FEntries.clear(); }
  int Count() const { return int(FEntries.size()); }
  // The entry lines as read (untrimmed, aliases applied).
  const QStringList& Entries() const { return FEntries; }
  // Appends an entry line "Name=Number".
  void AddEntry(const QString& name, int number);

  QString StartTag() const { return FStartTag; }
  QString EndTag() const { return FEndTag; }
  void SetTags(const QString& startTag, const QString& endTag);

  // The number of the entry named Name (ASCII case ignored); -1 when there is none.
  // Raises EConvertError when the entry's number is not an integer.
  int GetVersionNumber(const QString& name) const;
  // Empties the set and reads the section of the file; a file without the start tag leaves
  // the set empty. Raises EFileVersionError for a section that is not complete and
  // EInOutError when the file cannot be read.
  void LoadFromFile(const QString& fileName);
  // Reads entries after the start tag up to the end tag. Raises EFileVersionError when the
  // input ends before the end tag or the section holds no entry.
  void ReadEntries(TKTextReader& reader);
  // 1 when any entry is older than Other's, else -1 when any is newer (or Other lacks it),
  // else 0.
  int CompareWith(const TKFileVersion& other) const;

  void AddAlias(const QString& oldName, const QString& newName);
  void InitAliases();
  // The current name of the last alias whose former name is Name; empty when none.
  QString FindAlias(const QString& name) const;
  void ApplyAliases();
  const TAliases& Aliases() const { return FAliases; }

private:
  QStringList FEntries;
  QString FStartTag;
  QString FEndTag;
  TAliases FAliases;
};

// The set of file formats the running program supports; stays empty in this program.
TKFileVersion& GlobalFileVersion();
bool HasGlobalFileVersion();
void CreateGlobalFileVersion();
void FreeGlobalFileVersion();
