/*
 * Fills one company record from an ini file when that file exists, otherwise from the registry key
 * that the constructor opened. Both paths set the text fields first and load the logo last, so an
 * unusable logo raises after the texts are already in place. One shared record lives in
 * GCompanyData; it must be created before GlobalCompanyData is called.
 */
#include "KnCompanyData.h"

#include "KnGlobals.h"
#include "KnIniFile.h"
#include "KnRegistry.h"
#include "KnStrings.h"
#include "KnUtils.h"

#include <QFileInfo>
#include <QImageReader>

namespace
{
std::unique_ptr<TKCompanyData> GCompanyData;

const QString SectionCompanyData = QStringLiteral("Company Data");
const QString ValueLogoFileName = QStringLiteral("LogoFileName");
} // namespace

TKCompanyData::TKCompanyData() : FRegistry(std::make_unique<TKRegistry>(TKRegistryRoot::LocalMachine))
{
  const QString key = QLatin1String(CompanyDataRegistryKey);
  // The machine key is asked first and may hand over to the current user's key. When an open fails
  // nothing is raised here; KeyOpened tells ReadFromRegistry about it later.
  if (FRegistry->OpenKeyReadOnly(key) && FRegistry->ReadBoolDef(QStringLiteral("RootKeyIsCurrentUser"), false))
  {
    FRegistry = std::make_unique<TKRegistry>(TKRegistryRoot::CurrentUser);
    FRegistry->OpenKeyReadOnly(key);
  }
}

TKCompanyData::~TKCompanyData() = default;

bool TKCompanyData::KeyOpened() const
{
  return FRegistry->HasCurrentKey();
}

void TKCompanyData::Load()
{
  // Without application globals the empty name sends the overload to the registry.
  Load(HasAppGlobals() ? AppGlobals().CompanyDataIniFile() : QString());
}

void TKCompanyData::Load(const QString& iniFileName)
{
  if (!iniFileName.isEmpty() && QFileInfo(iniFileName).isFile())
    ReadFromIniFile(iniFileName);
  else
    ReadFromRegistry();
}

void TKCompanyData::ReadFromIniFile(const QString& iniFileName)
{
  TKIniFile ini;
  ini.LoadFromFile(iniFileName);
  const auto read = [&ini](const char* key, const QString& current)
  { return ini.ReadString(SectionCompanyData, QLatin1String(key), current); };
  // The present field value is passed as the default, so loading twice does not blank a field that
  // the ini file lacks.
  FName1 = read("Name1", FName1);
  FName2 = read("Name2", FName2);
  FAddress = read("Address", FAddress);
  FPostalCode = read("PostalCode", FPostalCode);
  FCity = read("City", FCity);
  FTelephone = read("Telephone", FTelephone);
  FTelefax = read("Telefax", FTelefax);
  FEmail = read("Email", FEmail);
  LoadLogo(ini.ReadString(SectionCompanyData, ValueLogoFileName, QString()));
}

void TKCompanyData::ReadFromRegistry()
{
  // This list and the names below are matched by index, so a new field must be added to both at
  // the same position.
  QString* const fields[] = {&FName1, &FName2, &FAddress, &FPostalCode, &FCity, &FTelephone, &FTelefax, &FEmail};
  if (!KeyOpened())
  {
    for (QString* field : fields)
      *field = QStringLiteral("<Not Registered>");
    return;
  }
  const char* const names[] = {"Name1", "Name2", "Address", "PostalCode", "City", "Telephone", "Telefax", "Email"};
  for (size_t i = 0; i < std::size(fields); ++i)
    *fields[i] = FRegistry->ReadStringDef(QLatin1String(names[i]), QStringLiteral(" "));
  LoadLogo(GetLogoFileName());
}

QString TKCompanyData::GetLogoFileName() const
{
  if (!KeyOpened())
    return QString();
  return FRegistry->ReadStringDef(ValueLogoFileName, QString());
}

void TKCompanyData::LoadLogo(const QString& fileName)
{
  // A blank name returns before FLogo is touched, so an earlier logo stays.
  if (TrimText(fileName).isEmpty())
    return;
  if (!QFileInfo(fileName).isFile())
    throw ECompanyDataError(LangText(SLogoNotLoaded).arg(fileName) + u'\n' + LangText(SUseCompanyDataProgram));
  QImageReader reader(fileName);
  // Decoding into a local image keeps the old FLogo when the read fails.
  QImage logo;
  if (!reader.read(&logo))
    throw EInvalidGraphic(LangText(SLogoNotPicture).arg(fileName));
  FLogo = logo;
}

TKCompanyData& GlobalCompanyData()
{
  return RequireGlobal(GCompanyData, "GlobalCompanyData");
}

bool HasGlobalCompanyData()
{
  return GCompanyData != nullptr;
}

void CreateGlobalCompanyData()
{
  GCompanyData = std::make_unique<TKCompanyData>();
}

void FreeGlobalCompanyData()
{
  GCompanyData.reset();
}
