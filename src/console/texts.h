// The fixed texts of a run: banner, usage text and the progress line.
#pragma once

namespace vorlex {

inline constexpr char kBanner[] =
    "-----------------------------------\n"
    "Morvane 0.22\n"
    "  vorlex, dictionary package extractor\n"
    "-----------------------------------\n";

inline constexpr char kUsage[] =
    "Usage:   Vorlex <dictfile.dic> [output_directory] [/raw]\n"
    "Option:  /raw --- Rip .da3 file as raw data (Unicode)\n"
    "Examples:Vorlex LEXAB.DIC\n"
    "         Vorlex LEXBA.DIC mydir\n"
    "         Vorlex LEXTECH.DIC /raw\n";

// Progress steps: the first writes the whole line, each later one backs over
// the percent field it replaces. Passed as formats, hence the doubled "%".
inline constexpr char kProgress0[] = "Extracting......  0%%";
inline constexpr char kProgress1[] = "\b\b1%%";
inline constexpr char kProgress2[] = "\b\b2%%";
inline constexpr char kProgress5[] = "\b\b5%%";
inline constexpr char kProgress7[] = "\b\b7%%";
inline constexpr char kProgress10[] = "\b\b\b10%%";
// After data parts 0 to 3.
inline constexpr const char* kProgressAfterPart[4] = {
    "\b\b\b12%%", "\b\b\b15%%", "\b\b\b20%%", "\b\b\b65%%"};
inline constexpr char kProgressDone[] = "\b\b\b\b100%% Completed!\n";

// The two forms of the line that reports the platform's error code.
inline constexpr char kErrorCodeLine[] = "ERROR=%d\n";
inline constexpr char kPartErrorCodeLine[] = "\nERROR=%d\n";

}  // namespace vorlex
