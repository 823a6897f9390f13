#pragma once
// The start-up step of the foundation's widgets: the message dialog becomes the presenter of
// the program's messages and the platform's print system the source of its printers.

class TKStartupSequence;

void AddFoundationWidgetsStartup(TKStartupSequence& sequence);
