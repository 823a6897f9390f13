#pragma once
// The five most recently used project files, newest first, kept in the current user's
// registry ("Software\Varnholt\<product>\MRU", values "0" to "4"), and the captions and
// visibility of the File menu's entries for them. File names are compared as absolute,
// cleaned paths, exactly: on Linux two names that differ in letter case are two files.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

struct TKMruMenuItem
{
  QString Caption; // "&1 /data/site.mdb", '&' of the name doubled
  bool Visible = false;
};

class TKMruList
{
public:
  static constexpr int Count = 5;
  using TFileExists = std::function<bool(const QString& fileName)>;

  // ProductName: the key below "Software\Varnholt\". FileExists: the test of a listed file
  // (tests give their own); empty takes the file system's.
  explicit TKMruList(const QString& productName, TFileExists fileExists = {});

  // Reads the five values; a missing value reads as empty.
  void Load();
  // Writes the five values. Raises ERegistryError when the key cannot be written.
  void Save() const;

  // Puts an existing FileName at the front: entries whose files are gone leave, an equal
  // entry moves instead of being doubled, the oldest drops out. Nothing happens for an empty
  // name or a missing file. True when the list changed.
  bool Add(const QString& fileName);

  QString Entry(int index) const { return FEntries.at(size_t(index)); }
  QStringList Entries() const;
  void SetEntries(const QStringList& entries);

  // Item i (0..4) of the menu: visible when its entry names an existing file.
  std::array<TKMruMenuItem, Count> MenuItems() const;
  bool SeparatorVisible() const;

  QString RegistryKey() const;
  // The absolute, cleaned form the list compares and stores.
  static QString NormalizedName(const QString& fileName);

private:
  bool Exists(const QString& fileName) const;

  QString FProductName;
  TFileExists FFileExists;
  std::array<QString, Count> FEntries;
};
