#pragma once
// The preferences of a drawing view: grid, snapping, world limits, rulers and other
// switches. They are kept in the user's registry below the program's "Preferences" key (or a
// sub-key of it, so several views keep their own), or in a section of an ini file.

#include <QString>

class TKIniFile;

class TKGraphSettings
{
public:
  TKGraphSettings();
  virtual ~TKGraphSettings();
  TKGraphSettings(const TKGraphSettings&) = delete;
  TKGraphSettings& operator=(const TKGraphSettings&) = delete;

  virtual void SetDefaults();
  // Copies every field, ExtraValue included.
  virtual void Assign(const TKGraphSettings& Source);
  virtual void Reset();
  virtual void LoadDefaultFromRegistry();
  // Reads what is stored; a missing key changes nothing and a missing value keeps the field.
  virtual void LoadFromRegistry(const QString& SubKey);
  virtual void SaveDefaultToRegistry();
  // A key that cannot be opened or created leaves the registry as it was, silently.
  virtual void SaveToRegistry(const QString& SubKey);
  // Raise EInOutError when the file cannot be read or written.
  virtual void ReadFromIniFile(const QString& Section, const QString& FileName);
  virtual void WriteToIniFile(const QString& Section, const QString& FileName);
  virtual void ReadFromIni(const QString& Section, const TKIniFile& Ini);
  virtual void WriteToIni(const QString& Section, TKIniFile& Ini);

  // True when both rulers are on; the two are stored as one value.
  bool GetRulers() const { return HorizontalRuler && VerticalRuler; }
  void SetRulers(bool Value);

  // "Software\Varnholt\<product>\Preferences", then "\" + SubKey when one is given.
  static QString RegistryKey(const QString& SubKey);

  double ExtraValue = 0.5;  // the views' zoom factor; never stored
  double GridDistance = 1.0;
  double SelectionAccuracy = 2.0;
  double LimitLeft = -100.0;
  double LimitRight = 100.0;
  double LimitBottom = -20.0;
  double LimitTop = 20.0;
  bool HorizontalRuler = true;
  bool VerticalRuler = true;
  bool Grid = true;
  bool Snap = false;
  bool InfoBar = true;
  bool Cursor = false;
  bool Origin = true;
  bool Deform = true;
};
