/*
 * Copies text one terminal character at a time, putting '?' for each control and rewriting its
 * entry to match, so that the returned bytes and character list agree.
 */
#include "console/shown_text.h"

namespace vorlex {

ShownCharacters ShownWithCells(Platform& platform, std::string_view text) {
  ShownCharacters shown{.text = {}, .characters = platform.TerminalCharacters(text)};
  shown.text.reserve(text.size());
  size_t at = 0;
  for (TerminalCharacter& character : shown.characters) {
    // Saved before the entry is overwritten: a two-byte UTF-8 control becomes a one-byte '?', yet
    // at must advance by two.
    const size_t bytes = character.bytes;
    if (character.control) {
      shown.text += '?';
      character = {.bytes = 1, .cells = 1, .control = false};
    } else {
      shown.text += text.substr(at, bytes);
    }
    at += bytes;
  }
  return shown;
}

std::string ShownText(Platform& platform, std::string_view text) {
  return ShownWithCells(platform, text).text;
}

std::string ShownName(Platform& platform, std::string_view name) {
  return ShownText(platform, name);
}

}  // namespace vorlex
