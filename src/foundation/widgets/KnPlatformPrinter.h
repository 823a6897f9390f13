#pragma once
// The platform's print system as the printer source of the program's printer object.

#include "KnWinPrinter.h"

// QPrinterInfo's printers and default printer.
TKPrinterSource PlatformPrinterSource();
