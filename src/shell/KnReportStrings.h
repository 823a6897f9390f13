#pragma once
// Five-language texts of the calculation report (slots: Dutch, English, German, French,
// fifth language). Only the default page text of the footer is read here.

#include "KnStrings.h"

inline constexpr TSL SReportPage = {{"Pagina", "Page", "Seite", "Page", "Page"}};
