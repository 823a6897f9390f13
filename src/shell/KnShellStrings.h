#pragma once
// Five-language texts of the shell's base windows (slots: Dutch, English, German, French,
// fifth language).

#include "KnStrings.h"

inline constexpr TSL SDialogOkButton = {{"OK", "OK", "OK", "OK", "OK"}};
inline constexpr TSL SDialogCancelButton = {{"Annuleren", "Cancel", "Cancel", "Annuler", "Cancel"}};
inline constexpr TSL SDialogHelpButton = {{"Help", "Help", "Help", "Aide", "Help"}};

inline constexpr TSL SFailedToOpenManual = {
  {"Failed to open manual", "Failed to open manual", "Failed to open manual", "Failed to open manual",
   "Failed to open manual"}};
inline constexpr TSL SFailedToOpenVerificationReport = {
  {"Failed to open verification report", "Failed to open verification report",
   "Failed to open verification report", "Failed to open verification report",
   "Failed to open verification report"}};
inline constexpr TSL SNoPdfReader = {
  {"Acrobat Reader was not installed on this system.", "Acrobat Reader was not installed on this system.",
   "Acrobat Reader was not installed on this system.", "Acrobat Reader was not installed on this system.",
   "Acrobat Reader was not installed on this system."}};
