// The names of everything a run writes, built once from the arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlex {

// Where a directory named after its package ends its name: at the first "."
// of the package's file name, as the classic form always has, or at its last
// one, which drops the extension alone ("en-ru.v1.dic" gives "en-ru.v1"), so
// that packages told apart by a dot before it get directories of their own.
enum class StemEnd { kFirstDot, kLastDot };

// The output directory and the stem its files are named after, its own last
// component: directory "sub/words" holds "words.xml", "words.da0" and so on.
class OutputNames {
 public:
  // The longest directory path, with ".xml" after it, that is accepted, in
  // bytes or, on Windows, in UTF-16 code units (PathLength).
  static constexpr size_t kMaxLength = 255;

  // From the package path alone: its last component cut at the first or last
  // "." after its first character, as end says ("sub/words.dic" gives
  // "sub/words", ".words.dic" gives ".words"), or with ".out" appended when
  // there is none. Nothing when the name is too long.
  static std::optional<OutputNames> FromPackage(std::string_view packagePath, StemEnd end);
  // From an output directory given as such; trailing separators are dropped.
  static std::optional<OutputNames> FromDirectory(std::string_view directory);
  // The directory FromPackage gives, placed inside parent instead of beside
  // the package ("out" and "sub/words.dic" give "out/words").
  static std::optional<OutputNames> Inside(std::string_view parent, std::string_view packagePath,
                                           StemEnd end);

  // Whether the directory's last component is "." or ".." (or none, as in
  // "/", or a drive, as in "C:"), which is no directory's own name: the
  // files then take the name of the one it resolves to (NamedAfter).
  bool NeedsRealName() const {
    return stem_.empty() || stem_ == "." || stem_ == ".." || stem_.back() == ':';
  }
  // The same directory with its files named after name; nothing when name
  // is empty (a root) or too long to hold the suffix.
  std::optional<OutputNames> NamedAfter(std::string_view name) const;

  const std::string& directory() const { return directory_; }
  // The files' names within the directory.
  std::string Xml() const { return stem_ + ".xml"; }
  // Data part 0 to 3: "<stem>.da0" to "<stem>.da3".
  std::string Part(uint32_t part) const;

 private:
  explicit OutputNames(std::string directory);

  std::string directory_;
  std::string stem_;
};

}  // namespace vorlex
