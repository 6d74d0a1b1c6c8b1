// The fixed texts a run prints, written out here once so that tests compare
// against the texts users see rather than the program's own constants.
#pragma once

#include <string>

namespace vorlex::testing {

inline const std::string kBannerText =
    "-----------------------------------\n"
    "Morvane 0.22\n"
    "  vorlex, dictionary package extractor\n"
    "-----------------------------------\n";

inline const std::string kUsageText =
    "Usage:   Vorlex <dictfile.dic> [output_directory] [/raw]\n"
    "Option:  /raw --- Rip .da3 file as raw data (Unicode)\n"
    "Examples:Vorlex LEXAB.DIC\n"
    "         Vorlex LEXBA.DIC mydir\n"
    "         Vorlex LEXTECH.DIC /raw\n";

// The progress line up to and including the given step.
inline std::string ProgressTo(int percent) {
  static const struct { int percent; const char* text; } kSteps[] = {
      {0, "Extracting......  0%"}, {1, "\b\b1%"},     {2, "\b\b2%"},
      {5, "\b\b5%"},               {7, "\b\b7%"},     {10, "\b\b\b10%"},
      {12, "\b\b\b12%"},           {15, "\b\b\b15%"}, {20, "\b\b\b20%"},
      {65, "\b\b\b65%"},
  };
  std::string line;
  for (const auto& step : kSteps) {
    if (step.percent > percent) break;
    line += step.text;
  }
  return line;
}

inline const std::string kCompletedRun =
    kBannerText + ProgressTo(65) + "\b\b\b\b100% Completed!\n";

}  // namespace vorlex::testing
