#include "engine/output_names.h"

#include "platform/platform.h"

namespace vorlex {
namespace {

constexpr std::string_view kXmlSuffix = ".xml";

// Room for ".xml" after the directory, as the system counts a name's length.
bool Fits(std::string_view directory) {
  return PathLength(directory) + kXmlSuffix.size() <= OutputNames::kMaxLength;
}

size_t LastComponentStart(std::string_view path) {
  size_t start = path.size();
  while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
  return start;
}

// The directory beside the package, however long.
std::string BesidePackage(std::string_view packagePath, StemEnd end) {
  const size_t start = LastComponentStart(packagePath);
  // A leading dot belongs to the name (".words.dic"), not to its extension.
  size_t dot = std::string_view::npos;
  if (start + 1 < packagePath.size()) {
    dot = end == StemEnd::kFirstDot ? packagePath.find('.', start + 1)
                                    : packagePath.rfind('.');
    if (dot <= start) dot = std::string_view::npos;
  }
  std::string directory(packagePath.substr(0, dot));
  if (dot == std::string_view::npos) directory += ".out";
  return directory;
}

}  // namespace

OutputNames::OutputNames(std::string directory)
    : directory_(std::move(directory)),
      stem_(directory_.substr(LastComponentStart(directory_))) {}

std::optional<OutputNames> OutputNames::FromPackage(std::string_view packagePath,
                                                    StemEnd end) {
  std::string directory = BesidePackage(packagePath, end);
  if (!Fits(directory)) return std::nullopt;
  return OutputNames(std::move(directory));
}

std::optional<OutputNames> OutputNames::FromDirectory(std::string_view directory) {
  // "C:/" is a drive's root, "C:" the directory in use on it.
  while (directory.size() > 1 && IsPathSeparator(directory.back()) &&
         directory[directory.size() - 2] != ':') {
    directory.remove_suffix(1);
  }
  if (!Fits(directory)) return std::nullopt;
  return OutputNames(std::string(directory));
}

// Only the directory made counts against the limit, not the one that would
// lie beside the package.
std::optional<OutputNames> OutputNames::Inside(std::string_view parent,
                                               std::string_view packagePath, StemEnd end) {
  const std::string beside = BesidePackage(packagePath, end);
  std::string directory(parent);
  if (!directory.empty() && !IsPathSeparator(directory.back())) directory += PathSeparator();
  directory += beside.substr(LastComponentStart(beside));
  return FromDirectory(directory);
}

std::optional<OutputNames> OutputNames::NamedAfter(std::string_view name) const {
  if (name.empty() || !Fits(name)) return std::nullopt;
  OutputNames named = *this;
  named.stem_ = name;
  return named;
}

std::string OutputNames::Part(uint32_t part) const {
  return stem_ + ".da" + static_cast<char>('0' + part);
}

}  // namespace vorlex
