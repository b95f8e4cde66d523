// The mode-list text: modes read from and written as "24/96; 16/48; 16/44.1; 16/48 m", as the settings hold them.
#pragma once

#include <string>
#include <string_view>

#include "FmtPCM.h"

inline constexpr std::string_view DefaultPCMFormats = "24/96; 16/48; 16/44.1; 16/48 m";

// Never fails: entries it cannot read are skipped. The kHz numbers use DecimalSeparator.
TPCMFormats StrToPCMFormats(std::string_view Text, char DecimalSeparator);

// Entries that would pass the 1024-character limit are left out whole, never cut.
std::string PCMFormatsToStr(const TPCMFormats& Formats, char DecimalSeparator);
