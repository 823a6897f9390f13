#pragma once
// The user's company block (names, address, phone, fax, e-mail, logo) for title blocks and
// reports. It is written by an outside company-data tool into the ini file
// "CompanyData.set" (section "Company Data") or the registry key
// "Software\Varnholt\CompanyData"; this program only reads it.

#include "KnErrors.h"

#include <QImage>
#include <QString>
#include <memory>

class TKRegistry;

// The logo file does not exist.
LITHOVA_DECLARE_ERROR(ECompanyDataError, EKError);
// The logo file exists but is not a picture Qt can read (WMF and EMF among them).
LITHOVA_DECLARE_ERROR(EInvalidGraphic, EKError);

class TKCompanyData
{
public:
  // Opens the machine's company-data key read-only, or the current user's when the machine
  // key says "RootKeyIsCurrentUser".
  TKCompanyData();
  virtual ~TKCompanyData();
  TKCompanyData(const TKCompanyData&) = delete;
  TKCompanyData& operator=(const TKCompanyData&) = delete;

  // Reads from AppGlobals' company data ini file when it exists, else from the registry.
  void Load();
  // The same with a given ini file name.
  void Load(const QString& iniFileName);
  // Raises EInOutError when the file cannot be read; ECompanyDataError or EInvalidGraphic
  // for a bad logo (the fields are read by then).
  void ReadFromIniFile(const QString& iniFileName);
  void ReadFromRegistry();
  // The "LogoFileName" value of the open key; empty when it cannot be read.
  QString GetLogoFileName() const;
  // Nothing for a blank name; raises ECompanyDataError when the file does not exist and
  // EInvalidGraphic when it is not a readable picture.
  void LoadLogo(const QString& fileName);

  bool KeyOpened() const;
  QString Name1() const { return FName1; }
  QString Name2() const { return FName2; }
  QString Address() const { return FAddress; }
  QString PostalCode() const { return FPostalCode; }
  QString City() const { return FCity; }
  QString Telephone() const { return FTelephone; }
  QString Telefax() const { return FTelefax; }
  QString Email() const { return FEmail; }
  const QImage& Logo() const { return FLogo; }

private:
  QString FName1;
  QString FName2;
  QString FAddress;
  QString FPostalCode;
  QString FCity;
  QString FTelephone;
  QString FTelefax;
  QString FEmail;
  QImage FLogo;
  std::unique_ptr<TKRegistry> FRegistry;
};

TKCompanyData& GlobalCompanyData();
bool HasGlobalCompanyData();
void CreateGlobalCompanyData();
void FreeGlobalCompanyData();
