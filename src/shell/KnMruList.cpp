/*
 * Keeps five file names in a fixed array that mirrors five registry values, with an empty string
 * for a free place. Load fills the array and Save writes it back; Add and SetEntries change only
 * the array, so a change outlives this object only after Save. Whether a name still exists is
 * asked anew in Add, for each menu item and for the separator, and is not remembered.
 */
#include "KnMruList.h"

#include "KnFileUtils.h"
#include "KnMainFormHelpers.h"
#include "KnRegistry.h"
#include "KnUtils.h"

#include <QDir>
#include <QFileInfo>

TKMruList::TKMruList(const QString& productName, TFileExists fileExists)
  : FProductName(productName)
  , FFileExists(std::move(fileExists))
{
}

QString TKMruList::RegistryKey() const
{
  return ProductRegistryKey(FProductName, QStringLiteral("MRU"));
}

QString TKMruList::NormalizedName(const QString& fileName)
{
  if (fileName.isEmpty())
    return fileName;
  // A project on a database server is named as the server knows it.
  if (IsDatabaseServerName(fileName))
    return TrimText(fileName);
  // A relative name is resolved against the current directory, and symbolic links stay as they
  // are: "/data/a/../site.mdb" becomes "/data/site.mdb".
  return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

bool TKMruList::Exists(const QString& fileName) const
{
  if (fileName.isEmpty())
    return false;
  if (FFileExists)
    return FFileExists(fileName);
  // Only the server can tell whether it holds the project: its name is kept and offered.
  if (IsDatabaseServerName(fileName))
    return true;
  return QFileInfo(fileName).isFile();
}

void TKMruList::Load()
{
  TKRegistry registry(TKRegistryRoot::CurrentUser);
  const bool open = registry.OpenKeyReadOnly(RegistryKey());
  for (int i = 0; i < Count; ++i)
    FEntries[size_t(i)] = open ? registry.ReadStringDef(QString::number(i), QString()) : QString();
}

void TKMruList::Save() const
{
  TKRegistry registry(TKRegistryRoot::CurrentUser);
  if (!registry.OpenKey(RegistryKey(), true))
    throw ERegistryError(QStringLiteral("Failed to open registry key %1").arg(RegistryKey()));
  // Empty places are written as well, so a shortened list overwrites the names it no longer holds.
  for (int i = 0; i < Count; ++i)
    registry.WriteString(QString::number(i), FEntries[size_t(i)]);
  registry.Flush();
}

bool TKMruList::Add(const QString& fileName)
{
  if (fileName.isEmpty() || !Exists(fileName))
    return false;
  const QString name = NormalizedName(fileName);
  QStringList kept;
  // With A to E listed and present, adding C gives C, A, B, D, E, and adding F gives F, A, B, C,
  // D.
  for (const QString& entry : FEntries)
    if (Exists(entry) && NormalizedName(entry) != name)
      kept.append(entry);
  while (kept.size() > Count - 1)
    kept.removeLast();
  kept.prepend(name);
  SetEntries(kept);
  return true;
}

QStringList TKMruList::Entries() const
{
  return QStringList(FEntries.begin(), FEntries.end());
}

void TKMruList::SetEntries(const QStringList& entries)
{
  for (int i = 0; i < Count; ++i)
    FEntries[size_t(i)] = i < entries.size() ? entries.at(i) : QString();
}

std::array<TKMruMenuItem, TKMruList::Count> TKMruList::MenuItems() const
{
  std::array<TKMruMenuItem, Count> items;
  for (int i = 0; i < Count; ++i)
  {
    // A hidden item keeps its place and number, so item i belongs to entry i.
    const QString& entry = FEntries[size_t(i)];
    items[size_t(i)].Caption = NumberedMenuCaption(i + 1, entry);
    items[size_t(i)].Visible = Exists(entry);
  }
  return items;
}

bool TKMruList::SeparatorVisible() const
{
  for (const QString& entry : FEntries)
    if (Exists(entry))
      return true;
  return false;
}
