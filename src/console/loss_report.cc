/*
 * Turns the counts of lost characters into warning lines for people and members for JSON.
 * ReportLosses asks the converter for the character set, has LossLines build all the lines and
 * writes them in one call. AddLossFields works apart from these and only adds numbers to a line
 * the caller has begun.
 */
#include "console/loss_report.h"

#include "console/shown_text.h"

namespace vorlex {

std::string LossLines(Platform& platform, const std::string& package, const TextLosses& losses,
                      const std::string& charsetName, bool utf8) {
  const std::string start = "vorlex: " + ShownName(platform, package) + ": ";
  // Shared by the three kinds of line. The hint is left out when the output is already UTF-8, as
  // it would advise what the user has.
  const std::string end =
      " to '?' in " + charsetName + (utf8 ? "" : "; -e UTF-8 keeps them") + "\n";
  std::string lines;
  if (losses.wordsLost != 0) {
    // Counts words that lost something, not characters, and the noun follows the total: "1 of 9
    // words".
    lines += start + GroupedNumber(losses.wordsLost) + " of " + GroupedNumber(losses.words) +
             (losses.words == 1 ? " word" : " words") + " lost characters" + end;
  }
  if (losses.xmlCharacters != 0) {
    lines += start + GroupedNumber(losses.xmlCharacters) +
             (losses.xmlCharacters == 1 ? " character" : " characters") +
             " of the XML description lost" + end;
  }
  if (losses.nameCharacters != 0) {
    lines += start + GroupedNumber(losses.nameCharacters) +
             (losses.nameCharacters == 1 ? " character" : " characters") +
             " of the dictionary's name lost" + end;
  }
  return lines;
}

void ReportLosses(Platform& platform, TextConverter& converter, const std::string& package,
                  const TextLosses& losses) {
  if (!losses.any()) return;
  const std::string lines = LossLines(platform, package, losses, converter.XmlCharsetName(),
                                      converter.ConvertsToUtf8());
  (void)platform.WriteMessage(Stream::kError, lines.data(), lines.size());  // a warning only
}

void AddLossFields(JsonLine& line, const TextLosses& losses) {
  // Zero counts are written too, so a reader finds the same four keys whether or not anything was
  // lost.
  line.Value("words", losses.words);
  line.Value("words_lost", losses.wordsLost);
  line.Value("word_characters_lost", losses.wordCharacters);
  line.Value("xml_characters_lost", losses.xmlCharacters);
}

}  // namespace vorlex
