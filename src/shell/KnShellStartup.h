#pragma once
// The shell's start-up steps (the drawing controls' registration, the manual and the
// verification report lookups), added after the foundation's, soil's and database's.

class TKStartupSequence;

void AddShellStartup(TKStartupSequence& sequence);
