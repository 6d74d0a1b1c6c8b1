// One JSON object on a line, as --json prints one per package: UTF-8
// whatever the user's character set.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vorlex {

// A JSON string holding text in UTF-8 with escaped bytes (as
// base/escaped_utf8.h makes them): each escape is written as the lone
// surrogate "\udcXX", which Python's json and os.fsencode turn back into
// the byte; any other ill-formed byte as "\ufffd".
std::string JsonString(std::string_view text);

class JsonLine {
 public:
  // Text the system gave, already in UTF-8 with escapes.
  void Text(std::string_view key, std::string_view text);
  // Any other value; its strings are UTF-8.
  void Value(std::string_view key, const nlohmann::ordered_json& value);
  // A list of objects, each made as a line is.
  void Objects(std::string_view key, const std::vector<JsonLine>& objects);
  // The object alone, and the object with its line break.
  std::string Object() const { return "{" + members_ + "}"; }
  std::string Finish() const { return Object() + "\n"; }

 private:
  void Key(std::string_view key);
  std::string members_;
};

}  // namespace vorlex
