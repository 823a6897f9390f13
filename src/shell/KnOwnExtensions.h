#pragma once
// The extensions of a project's own files (lower case, with the dot), newest first: for the
// product "mdb" they are .err, .mdo and .mdb. A dropped file opens only with one of them,
// and a project can be written only when none of its own files is read-only.

#include <QString>
#include <QStringList>

class TKOwnExtensions
{
public:
  // Takes a trimmed, lower-cased "." plus three identifier characters (a letter or '_' first,
  // then letters, digits or '_') and puts it at the front, removing equal entries; refuses
  // anything else (False).
  bool AddFileExtension(const QString& ext);
  // From the open dialog's default extension ("mdb"): ".mdb", the same with 'o' as its
  // fourth character (".mdo"), then ".err". Without a default extension only ".err".
  void Build(const QString& defaultExt);
  // The file's extension equals one of the entries, ASCII case ignored.
  bool IsOwnFileExtension(const QString& fileName) const;

  const QStringList& List() const { return FList; }
  void Clear() { FList.clear(); }

private:
  QStringList FList;
};
