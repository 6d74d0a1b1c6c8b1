/*
 * Puts one package's XML and data parts into files inside one directory, with a single destination
 * alive at a time. Prepare has to run first, because it opens the directory through which every
 * later file is made. Xml and Part each replace current_, so a reference handed out earlier is
 * dead after the next request. The converted word list is also remembered in wordList_, so that
 * Complete can finish it or WordListAsExtracted can swap it for a plain data file.
 */
#include "app/file_outputs.h"

#include "package/data_part.h"
#include "package/package_header.h"
#include "app/xml_export.h"

namespace vorlex {

// Without reuse, anything already at path is a failure; with reuse, an existing directory is
// accepted and only other kinds are refused.
StageResult PrepareDirectory(Platform& platform, const std::string& path, bool reuse,
                             Links links) {
  switch (platform.Exists(path, links)) {
    case PathKind::kDirectory:
      return reuse ? StageResult::Success() : StageResult::Failed(Failure::kDirectoryExists);
    case PathKind::kOther:
      return StageResult::Failed(reuse ? Failure::kNotADirectory : Failure::kDirectoryExists);
    case PathKind::kNothing:
      break;
  }
  const Status made = platform.MakeDirectory(path);
  if (!made.ok()) return StageResult::Failed(Failure::kCreateDirectory, made.code());
  return StageResult::Success();
}

// Every path is resolved once, here: the files are made through the open
// directory, whatever happens to its name meanwhile.
StageResult FileOutputs::Prepare(const File& package) {
  if (StageResult r = PrepareDirectory(platform_, names_.directory(), settings_.force); !r.ok()) {
    return r;
  }
  const Status opened = platform_.OpenDirectory(names_.directory(), directory_);
  if (!opened.ok()) return StageResult::Failed(Failure::kCreateDirectory, opened.code());
  // Checked before any output is created, since creating a file over the package would destroy the
  // data still to be read.
  if (ReplacesPackage(package)) return StageResult::Failed(Failure::kOutputIsPackage);
  return StageResult::Success();
}

bool FileOutputs::ReplacesPackage(const File& package) {
  FileIdentity source;
  if (!platform_.Identify(package, source).ok()) return false;
  FileIdentity found;
  if (platform_.Identify(directory_, found).ok() && found == source) return true;
  // Identities are compared, not paths, so the package is recognised even when it was reached by
  // another spelling.
  for (const std::string& name :
       {names_.Xml(), names_.Part(0), names_.Part(1), names_.Part(2), names_.Part(3)}) {
    if (platform_.IdentifyIn(directory_, name, found).ok() && found == source) return true;
  }
  return false;
}

Destination& FileOutputs::Xml() {
  current_ = std::make_unique<FileDestination>(
      platform_, directory_, names_.Xml(),
      FileFailures{Failure::kCreateXmlFile, Failure::kWriteXmlFile});
  return *current_;
}

Destination& FileOutputs::Part(uint32_t part) {
  // Assignment alone would build the new destination before destroying the old one.
  current_.reset();
  if (part == kWordListPart && !settings_.raw) {
    auto words = std::make_unique<WordListFiles>(platform_, directory_, names_.Part(part));
    wordList_ = words.get();
    current_ = std::move(words);
    return *current_;
  }
  return DataFile(part);
}

StageResult FileOutputs::Complete() {
  return wordList_ != nullptr ? wordList_->Complete() : StageResult::Success();
}

Destination* FileOutputs::WordListAsExtracted() {
  // Yields a destination once at most: DataFile clears wordList_, so a second call gives null, as
  // raw mode does.
  return wordList_ != nullptr ? &DataFile(kWordListPart) : nullptr;
}

Destination& FileOutputs::DataFile(uint32_t part) {
  constexpr FileFailures kDataFile = {Failure::kCreateDataFile, Failure::kWriteBlockFile};
  current_.reset();  // a word list's texts go first
  // It pointed into the object just destroyed.
  wordList_ = nullptr;
  current_ = std::make_unique<FileDestination>(platform_, directory_, names_.Part(part), kDataFile);
  return *current_;
}

}  // namespace vorlex
