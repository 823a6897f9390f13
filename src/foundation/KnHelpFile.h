#pragma once
// The program's help file: "<program><language code>.chm" next to the program, else
// "<program>.chm", else the ".hlp" equivalents. Help is shown through the launcher; when no
// help file exists, or the desktop cannot show it, nothing happens and the call answers
// False so that the caller can fall back to the manual.

#include <QString>
#include <memory>

class TKHelpFile
{
public:
  // ProgramFileName: the program's executable; empty takes the running application's.
  explicit TKHelpFile(const QString& programFileName = QString());
  virtual ~TKHelpFile();

  // Chooses the help file for the current interface language.
  virtual void Init();
  // Program name without extension + language code + Ext when that file exists, else the
  // program name with its extension replaced by Ext.
  QString GetHelpFileName(const QString& ext) const;
  // Shows the help of the active form's context (0 when IgnoreActiveForm).
  bool ShowContextHelp(int activeFormContext);
  bool ShowGettingStarted();
  bool ShowTopic(int context, const QString& keyword);
  bool HelpFileExists() const;

  QString HelpFile() const { return FHelpFile; }
  bool ChmExists() const { return FChmExists; }
  bool HlpExists() const { return FHlpExists; }
  bool ShowHelpButton() const { return FShowHelpButton; }
  void SetShowHelpButton(bool value) { FShowHelpButton = value; }
  bool IgnoreActiveForm() const { return FIgnoreActiveForm; }
  void SetIgnoreActiveForm(bool value) { FIgnoreActiveForm = value; }

private:
  QString FProgramFileName;
  QString FHelpFile;
  bool FChmExists = false;
  bool FHlpExists = false;
  bool FShowHelpButton = true;
  bool FIgnoreActiveForm = false;
};

TKHelpFile& GlobalHelpFile();
bool HasGlobalHelpFile();
void CreateGlobalHelpFile();
// The help file of another program file, chosen at once (tests).
void CreateGlobalHelpFileFor(const QString& programFileName);
void FreeGlobalHelpFile();
