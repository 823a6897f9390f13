#pragma once
// The named base object of the data model. An object writes its name as one line of its
// text block; descendants (soils, stress curves, profiles) append their own lines.

#include "KnErrors.h"

#include <QString>
#include <cstdint>

class TKList;
class TKTextReader;
class TKTextWriter;

// A new stamp of the one program-wide change counter: strictly increasing, never 0. Objects,
// lists and definitions take their identities, revisions and journals from it, so a stamp
// noted once is never met again on another object or state.
uint64_t NextChangeStamp();
// The last stamp given: while it stays the same, nothing that takes stamps changed or was made.
uint64_t CurrentChangeStamp();

class TKObject
{
public:
  // Id -1 (not assigned), SkipName False, empty name.
  TKObject();
  virtual ~TKObject();

  TKObject(const TKObject&) = delete;
  TKObject& operator=(const TKObject&) = delete;

  const QString& Name() const { return FName; }
  // Every name change made by a list goes through here, so descendants can react to it.
  virtual void SetName(const QString& Value);

  // Position after TKList::Read (0-based within the block), database key after a database
  // read; -1 when not assigned.
  int Id() const { return FId; }
  // A new Id says which stored record the object stands for (a database save keeps a
  // material through it), so it is a change like any other (see Changed); the Id held
  // already changes nothing. A holder that gives Ids itself notes the revisions after giving
  // them, as the database save does once it has committed.
  void SetId(int Value)
  {
    if (FId == Value)
      return;
    FId = Value;
    Changed();
  }

  // When True, Read and Write neither read nor write the name line.
  bool SkipName() const { return FSkipName; }
  void SetSkipName(bool Value) { FSkipName = Value; }

  // Copies the name (the field itself, not through SetName); Id and SkipName are not copied.
  virtual void Assign(const TKObject& Source);
  // Unless SkipName: reads one whole line, trims it and passes the name it holds (see
  // NameFromLine) to SetName. Version is the file-format version; the base passes it on
  // untouched.
  virtual void Read(TKTextReader& F, int& Version);
  // Unless SkipName: writes the name as one line (see NameToLine).
  virtual void Write(TKTextWriter& F, int Version);

  // Value hooks for descendants.
  virtual double GetValue() const;
  virtual void SetValue(double Value);

protected:
  // The one place a change of the object's data is marked: every setter and reader calls it
  // when it stores something new (a compound change once, before it writes). Descendants that
  // keep a revision take a new one here and pass the change on with NoteChange.
  virtual void Changed() { NoteChange(); }
  // Tells the list that holds this object (if any) that it changed, so that the list's
  // change journal names it.
  void NoteChange()
  {
    if (FOwner)
      NoteChangeToOwner();
  }

private:
  friend class TKList;
  void NoteChangeToOwner();

  QString FName;
  int FId = -1;
  bool FSkipName = false;
  // The list that holds this object; set and cleared by the list.
  TKList* FOwner = nullptr;
  // The journal of FOwner that names this object already (0: none), and where it names it.
  uint64_t FJournalMark = 0;
  size_t FJournalPlace = 0;
};

// Read and Write of one object for a list: an I/O error (EInOutError) inside becomes a
// plain EKError "InputFile ReadError" / "InputFile WriteError" (always English); any other
// exception passes unchanged. Both return True.
bool ReadObjectChecked(TKObject& Obj, TKTextReader& F, int& Version);
bool WriteObjectChecked(TKObject& Obj, TKTextWriter& F, int Version);

// The name line of the text block. A name that a trimmed line cannot carry as it stands (an
// empty name, blanks or control characters at either end, a line break, broken UTF-16, a
// leading U+FEFF that a reader takes for a byte-order mark) is
// written between double quotes with \\, \" and \uXXXX escapes; so is a name that would
// otherwise be taken for such a quoted line. Every other name is written as it stands, as
// files have always held it.
bool NameNeedsQuotes(const QString& Name);
QString NameToLine(const QString& Name);
// The name a trimmed line holds: the quoted form is unquoted only when it stands for a name
// that needs the quotes; any other line is the name itself.
QString NameFromLine(const QString& Line);
