#pragma once
// The main window's open and save dialogs: what they show (title, filter, default extension,
// first folder, proposed name) and the prompt through the modal runner, so that tests answer
// them like any other dialog. The main window holds one; a product or a test may give it
// another.

#include <QString>

class QWidget;

struct TKFileDialogOptions
{
  QString Title;
  QString Filter;      // "Lithova projects (*.mdb);;All files (*)"
  QString DefaultExt;  // without the dot: "mdb"
  QString InitialDir;
  QString FileName;    // the name proposed, and after an accepted prompt the one chosen
};

class TKFileDialogs
{
public:
  virtual ~TKFileDialogs();

  // An existing file; empty when cancelled. The chosen name is kept in Open.FileName.
  virtual QString ExecuteOpen(QWidget* parent);
  // A name to write (the overwrite question is the dialog's); empty when cancelled. The
  // file need not exist, so a new project can be saved under a new name.
  virtual QString ExecuteSave(QWidget* parent);

  TKFileDialogOptions Open;
  TKFileDialogOptions Save;
};
