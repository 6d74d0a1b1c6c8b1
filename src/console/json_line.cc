/*
 * Builds one JSON object as text. Members are appended in call order to a string without the outer
 * braces, which are added when the object is read out. Each adder calls Key first, since that puts
 * the separating comma and the name in place.
 */
#include "console/json_line.h"

#include <cstdio>

#include "base/escaped_utf8.h"

namespace vorlex {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  char escape[16];
  for (size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (const int byte = EscapedByteAt(text, at); byte >= 0) {
      std::snprintf(escape, sizeof escape, "\\udc%02x", byte);
      out += escape;
      at += 3;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++at;
    } else if (c < 0x20) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
      ++at;
    } else if (const size_t length = Utf8CharacterLength(text, at); length != 0) {
      out.append(text, at, length);
      at += length;
    } else {
      out += "\\ufffd";
      ++at;
    }
  }
  return out + "\"";
}

void JsonLine::Key(std::string_view key) {
  // Empty members_ marks the first member. A key used twice is not noticed.
  if (!members_.empty()) members_ += ',';
  members_ += JsonString(key) + ':';
}

void JsonLine::Text(std::string_view key, std::string_view text) {
  Key(key);
  members_ += JsonString(text);
}

void JsonLine::Value(std::string_view key, const nlohmann::ordered_json& value) {
  Key(key);
  // The indent of -1 keeps the value on one line, false leaves UTF-8 unescaped, and replace puts
  // U+FFFD for ill-formed bytes where the default would throw.
  members_ += value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonLine::Objects(std::string_view key, const std::vector<JsonLine>& objects) {
  Key(key);
  members_ += '[';
  for (size_t i = 0; i < objects.size(); ++i) {
    if (i > 0) members_ += ',';
    members_ += objects[i].Object();
  }
  members_ += ']';
}

}  // namespace vorlex
