#pragma once
// A small append-only trace file for following the start-up; off unless enabled.

#include <QString>

class TKLogging
{
public:
  QString FileName;
  bool Enabled = false;
  // Appends Text as one line to FileName (created when missing) when enabled.
  void Log(const QString& text) const;
};

TKLogging& GlobalLogging();
bool HasGlobalLogging();
// Creates the global logger unless one exists.
void CreateGlobalLogging();
void FreeGlobalLogging();
