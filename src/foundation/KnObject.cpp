#include "KnObject.h"

#include "KnStrings.h"
#include "KnTextFile.h"
#include "KnUtils.h"

TKObject::TKObject() = default;

TKObject::~TKObject() = default;

void TKObject::SetName(const QString& Value)
{
  FName = Value;
}

void TKObject::Assign(const TKObject& Source)
{
  FName = Source.FName;
}

void TKObject::Read(TKTextReader& F, int& Version)
{
  (void)Version;
  if (!FSkipName)
    SetName(TrimText(F.ReadLine()));
}

void TKObject::Write(TKTextWriter& F, int Version)
{
  (void)Version;
  if (!FSkipName)
    F.WriteLine(FName);
}

double TKObject::GetValue() const
{
  return 0.0;
}

void TKObject::SetValue(double Value)
{
  (void)Value;
}

bool ReadObjectChecked(TKObject& Obj, TKTextReader& F, int& Version)
{
  try
  {
    Obj.Read(F, Version);
  }
  catch (const EInOutError&)
  {
    throw EKError(EnglishText(SInputFileReadError));
  }
  return true;
}

bool WriteObjectChecked(TKObject& Obj, TKTextWriter& F, int Version)
{
  try
  {
    Obj.Write(F, Version);
  }
  catch (const EInOutError&)
  {
    throw EKError(EnglishText(SInputFileWriteError));
  }
  return true;
}
