// What the options form says of characters the output's set lacked.
#pragma once

#include <cstdint>
#include <string>

#include "console/grouped_number.h"
#include "console/json_line.h"
#include "failure/text_losses.h"
#include "platform/platform.h"
#include "platform/text_converter.h"

namespace vorlex {

// The warning lines about package, one for its words, one for its XML and
// one for the dictionary's name where any lost characters: "vorlex: x.dic: 5 of 9 words lost
// characters to '?' in windows-1251; -e UTF-8 keeps them"; empty when
// nothing was lost. charsetName is the set's name as XML gives it; in
// UTF-8 (only U+0000 inside a word with -z is lost) no set would do better.
std::string LossLines(Platform& platform, const std::string& package, const TextLosses& losses,
                      const std::string& charsetName, bool utf8);

// Writes LossLines, for the set converter wrote in, to standard error,
// after the package's own line.
void ReportLosses(Platform& platform, TextConverter& converter, const std::string& package,
                  const TextLosses& losses);

// The counts as JSON members: "words", "words_lost", "word_characters_lost"
// and "xml_characters_lost".
void AddLossFields(JsonLine& line, const TextLosses& losses);

}  // namespace vorlex
