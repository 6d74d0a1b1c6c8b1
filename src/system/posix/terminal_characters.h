// Text for a terminal split into its characters, with iconv to decode it
// and ICU's properties for the cells each takes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vorlex {

// text, bytes in charset (an iconv name), as the platform's
// TerminalCharacters tells; a set iconv does not know, or one that does not
// read ASCII as itself, counts as UTF-8.
std::vector<TerminalCharacter> SplitForTerminal(std::string_view text,
                                                const std::string& charset);

// The cells a terminal gives c, by ICU's East Asian width, general
// category and default ignorable property.
uint32_t CellsOf(char32_t c);

}  // namespace vorlex
