/*
 * Runs the global printer object on the platform's source and compares it with what Qt reports.
 * The expectations hold with or without printers installed, because an empty current name is
 * accepted and availability follows the list.
 */
#include "KnMessageDlg.h"
#include "KnPlatformPrinter.h"
#include "KnWinPrinter.h"

#include <QPrinterInfo>
#include <gtest/gtest.h>

TEST(KnPlatformPrinter, PlatformPrintersAreListed)
{
  TKScriptedResponder responder;
  TKMessageResponderGuard guard(&responder);
  CreateGlobalWinPrinter(PlatformPrinterSource());
  GlobalWinPrinter().ReadPrinters();
  EXPECT_EQ(GlobalWinPrinter().Printers(), QPrinterInfo::availablePrinterNames());
  const QString current = GlobalWinPrinter().CurrentPrinterName();
  EXPECT_TRUE(current.isEmpty() || GlobalWinPrinter().Printers().contains(current));
  EXPECT_EQ(CheckPrinterAvailable(), !GlobalWinPrinter().Printers().isEmpty());
  FreeGlobalWinPrinter();
}
