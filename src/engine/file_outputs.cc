#include "engine/file_outputs.h"

#include <optional>
#include <utility>
#include <vector>

#include "engine/xml_export.h"
#include "failure/failure_table.h"
#include "package/data_part.h"
#include "package/package_header.h"

namespace vorlex {

namespace {

// r, naming path when it is a failure of a kind that concerns one and names
// none yet.
StageResult About(StageResult r, const std::string& path) {
  if (!r.ok() && r.path.empty() && ConcernsPath(r.failure)) r.path = path;
  return r;
}

// Passes everything on to destination, naming path in its failures.
class NamedDestination final : public Destination {
 public:
  NamedDestination(std::unique_ptr<Destination> destination, std::string path)
      : destination_(std::move(destination)), path_(std::move(path)) {}
  StageResult Open() override { return About(destination_->Open(), path_); }
  StageResult Write(const unsigned char* data, size_t size) override {
    return About(destination_->Write(data, size), path_);
  }
  StageResult Finish() override { return About(destination_->Finish(), path_); }
  void Discard() override { destination_->Discard(); }
  StageResult Fail(const StageResult& failure) override {
    return About(destination_->Fail(failure), path_);
  }

 private:
  std::unique_ptr<Destination> destination_;
  std::string path_;
};

StageResult MakeDirectory(Platform& platform, const std::string& path, bool reuse, Links links) {
  switch (platform.Exists(path, links)) {
    case PathKind::kDirectory:
      return reuse ? StageResult::Success() : StageResult::Failed(Failure::kDirectoryExists);
    case PathKind::kOther:
      return StageResult::Failed(Failure::kNotADirectory);
    case PathKind::kNothing:
      break;
  }
  const Status made = platform.MakeDirectory(path);
  if (!made.ok()) return StageResult::Failed(Failure::kCreateDirectory, made.code());
  return StageResult::Success();
}

StageResult MakeDirectories(Platform& platform, const std::string& path, std::string& failedAt) {
  failedAt = path;
  // Where each named component ends; empty ones (doubled separators) are none.
  std::vector<size_t> ends;
  for (size_t i = 0; i < path.size(); ++i) {
    if (!IsPathSeparator(path[i]) && (i + 1 == path.size() || IsPathSeparator(path[i + 1]))) {
      ends.push_back(i + 1);
    }
  }
  if (ends.empty()) return MakeDirectory(platform, path, true, Links::kFollowed);
  // Back from the last component to the nearest one that is there, so that a
  // root, drive or share at the front is never made or even looked at.
  size_t missing = ends.size();
  for (; missing > 0; --missing) {
    failedAt = path.substr(0, ends[missing - 1]);
    const PathKind kind = platform.Exists(failedAt, Links::kFollowed);
    if (kind == PathKind::kDirectory) break;
    if (kind == PathKind::kOther) return StageResult::Failed(Failure::kNotADirectory);
  }
  for (; missing < ends.size(); ++missing) {
    failedAt = path.substr(0, ends[missing]);
    const Status made = platform.MakeDirectory(failedAt);
    // A "." or ".." component is there once the one before it is made, and
    // another run may make one meanwhile.
    if (!made.ok() && platform.Exists(failedAt, Links::kFollowed) != PathKind::kDirectory) {
      return StageResult::Failed(Failure::kCreateDirectory, made.code());
    }
  }
  failedAt = path;
  return StageResult::Success();
}

}  // namespace

StageResult PrepareDirectory(Platform& platform, const std::string& path, bool reuse,
                             Links links) {
  return About(MakeDirectory(platform, path, reuse, links), path);
}

StageResult PrepareDirectories(Platform& platform, const std::string& path) {
  std::string failedAt;
  StageResult result = MakeDirectories(platform, path, failedAt);
  return About(std::move(result), failedAt);
}

StageResult FileOutputs::Prepare(const File& package) {
  return About(PrepareFor(package), names_.directory());
}

// Every path is resolved once, here: the files are made through the open
// directory, whatever happens to its name meanwhile.
StageResult FileOutputs::PrepareFor(const File& package) {
  if (StageResult r = RefuseEarlierOutput(); !r.ok()) return r;
  if (StageResult r = PrepareDirectory(platform_, names_.directory(), settings_.force);
      !r.ok()) {
    return r;
  }
  const Status opened = platform_.OpenDirectory(names_.directory(), directory_);
  if (!opened.ok()) return StageResult::Failed(Failure::kCreateDirectory, opened.code());
  if (StageResult r = HoldDirectory(); !r.ok()) return r;
  if (names_.NeedsRealName()) {
    std::string name;
    const Status found = platform_.DirectoryName(names_.directory(), name);
    if (!found.ok()) return StageResult::Failed(Failure::kCreateDirectory, found.code());
    // A root has no name to give the files, and any other would be a guess:
    // it is refused as an output name that cannot be made.
    std::optional<OutputNames> named = names_.NamedAfter(name);
    if (!named) return StageResult::Failed(Failure::kNameTooLong);
    names_ = std::move(*named);
  }
  if (ReplacesPackage(package)) return StageResult::Failed(Failure::kOutputIsPackage);
  if (settings_.written != nullptr) {
    FileIdentity identity;
    if (platform_.Identify(directory_, identity).ok()) {
      settings_.written->Note(identity, settings_.package);
    }
  }
  if (!settings_.force) return StageResult::Success();
  StageResult cleared = ClearOutputs();
  // What clearing fails at is the file at the current name.
  return About(std::move(cleared), FilePath(currentName_));
}

// Before the directory is made or taken: without force an existing one
// would be refused anyway, but the reason the user needs is the earlier
// package, and with force it must be refused before anything is removed.
StageResult FileOutputs::RefuseEarlierOutput() {
  if (settings_.written == nullptr ||
      platform_.Exists(names_.directory(), Links::kAsThemselves) != PathKind::kDirectory) {
    return StageResult::Success();
  }
  Directory existing;
  FileIdentity identity;
  // What cannot be opened or told apart now fails, and is reported, when
  // the directory is taken.
  if (!platform_.OpenDirectory(names_.directory(), existing).ok() ||
      !platform_.Identify(existing, identity).ok()) {
    return StageResult::Success();
  }
  if (const std::string* earlier = settings_.written->Find(identity)) {
    earlier_ = *earlier;
    return StageResult::Failed(Failure::kDirectoryWrittenThisRun);
  }
  return StageResult::Success();
}

// Failing at once rather than waiting: a run that waited would then replace
// the other's outputs, which is seldom what two runs into one directory
// were meant to do, and a stuck run would hold the other for ever.
StageResult FileOutputs::HoldDirectory() {
  const Status locked = platform_.LockDirectory(directory_);
  if (locked.ok()) return StageResult::Success();
  if (locked.code() == DirectoryInUseError()) {
    return StageResult::Failed(Failure::kDirectoryInUse);
  }
  return StageResult::Failed(Failure::kLockDirectory, locked.code());
}

StageResult FileOutputs::CreateEmpty(Failure failure) {
  File emptied;
  const Status created = platform_.Create(directory_, currentName_, emptied);
  const Status closed = created.ok() ? emptied.Close() : created;
  return closed.ok() ? StageResult::Success() : StageResult::Failed(failure, closed.code());
}

StageResult FileOutputs::ReplaceByEmpty() {
  File emptied;
  std::string temporary;
  Status done = platform_.CreateTemporary(directory_, kTemporaryPrefix, emptied, temporary);
  if (done.ok()) done = emptied.Close();
  if (!done.ok()) return StageResult::Failed(Failure::kCreateWordListFile, done.code());
  done = platform_.Replace(directory_, temporary, currentName_);
  if (done.ok()) return StageResult::Success();
  (void)platform_.Remove(directory_, temporary);  // the failure to replace is the one told
  return StageResult::Failed(Failure::kReplaceWordListFile, done.code());
}

StageResult FileOutputs::ClearOutputs() {
  for (uint32_t k = 0; k <= kPartCount; ++k) {
    const bool xml = k == kPartCount;
    currentName_ = xml ? names_.Xml() : names_.Part(k);
    const bool texts = k == kWordListPart && !settings_.raw;
    const Failure failure = xml     ? Failure::kCreateXmlFile
                            : texts ? Failure::kCreateWordListFile
                                    : Failure::kCreateDataFile;
    FileIdentity found;
    if (!platform_.IdentifyIn(directory_, currentName_, found).ok()) continue;
    // Made anew first, as writing it would make it, so that a link at the
    // name is what it always is: refused and left as it is, or, at the word
    // list texts' name, replaced by a rename (a link cannot be removed
    // everywhere: wine opens what it leads to).
    if (StageResult r = texts ? ReplaceByEmpty() : CreateEmpty(failure); !r.ok()) return r;
    const Status removed = platform_.Remove(directory_, currentName_);
    // Gone meanwhile is as good as removed.
    if (removed.ok() || !platform_.IdentifyIn(directory_, currentName_, found).ok()) continue;
    return StageResult::Failed(failure, removed.code());
  }
  return StageResult::Success();
}

bool FileOutputs::ReplacesPackage(const File& package) {
  FileIdentity source;
  if (!platform_.Identify(package, source).ok()) return false;
  FileIdentity found;
  if (platform_.Identify(directory_, found).ok() && found == source) return true;
  for (const std::string& name :
       {names_.Xml(), names_.Part(0), names_.Part(1), names_.Part(2), names_.Part(3)}) {
    if (platform_.IdentifyIn(directory_, name, found).ok() && found == source) return true;
  }
  return false;
}

std::string FileOutputs::FilePath(const std::string& name) const {
  const std::string& directory = names_.directory();
  const bool separated = !directory.empty() && IsPathSeparator(directory.back());
  return directory + (separated ? "" : std::string(1, PathSeparator())) + name;
}

std::vector<MadeFile> FileOutputs::MadeFiles() const {
  std::vector<MadeFile> made = made_;
  if (currentFile_ != nullptr && currentFile_->created()) {
    made.push_back({currentFile_->name(), currentFile_->written()});
  }
  if (wordList_ != nullptr && wordList_->replaced()) {
    made.push_back({names_.Part(kWordListPart), wordList_->size()});
  }
  return made;
}

void FileOutputs::Settle() {
  if (currentFile_ != nullptr && currentFile_->created()) {
    made_.push_back({currentFile_->name(), currentFile_->written()});
  }
  currentFile_ = nullptr;
}

Destination& FileOutputs::Xml() {
  Settle();
  currentName_ = names_.Xml();
  auto file = std::make_unique<FileDestination>(
      platform_, directory_, currentName_,
      FileFailures{Failure::kCreateXmlFile, Failure::kWriteXmlFile});
  currentFile_ = file.get();
  current_ = std::make_unique<NamedDestination>(std::move(file), FilePath(currentName_));
  return *current_;
}

Destination& FileOutputs::Part(uint32_t part) {
  Settle();
  current_.reset();
  if (part == kWordListPart && !settings_.raw) {
    currentName_ = names_.Part(part);
    auto words = std::make_unique<WordListFiles>(platform_, converter_, directory_,
                                                 names_.Part(part), settings_.losses);
    wordList_ = words.get();
    current_ = std::make_unique<NamedDestination>(std::move(words), FilePath(currentName_));
    return *current_;
  }
  return DataFile(part);
}

StageResult FileOutputs::Complete() {
  if (wordList_ == nullptr) return StageResult::Success();
  return About(wordList_->Complete(), FilePath(names_.Part(kWordListPart)));
}

Destination* FileOutputs::WordListAsExtracted() {
  return wordList_ != nullptr ? &DataFile(kWordListPart) : nullptr;
}

WordListFiles::WordListFiles(Platform& platform, TextConverter& converter,
                             const Directory& directory, std::string partName,
                             TextLosses* losses)
    : texts_(platform, directory, std::move(partName),
             {Failure::kCreateWordListFile, Failure::kWriteWordListFile},
             Failure::kReplaceWordListFile),
      converter_(platform, converter, texts_, {.losses = losses}) {}

Destination& FileOutputs::DataFile(uint32_t part) {
  constexpr FileFailures kDataFile = {Failure::kCreateDataFile, Failure::kWriteBlockFile};
  Settle();
  current_.reset();  // a word list's texts go first
  wordList_ = nullptr;
  currentName_ = names_.Part(part);
  auto file = std::make_unique<FileDestination>(platform_, directory_, currentName_, kDataFile);
  currentFile_ = file.get();
  current_ = std::make_unique<NamedDestination>(std::move(file), FilePath(currentName_));
  return *current_;
}

}  // namespace vorlex
