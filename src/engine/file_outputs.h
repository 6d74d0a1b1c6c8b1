// A package's outputs as files in its output directory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/output_names.h"
#include "engine/unpack.h"
#include "engine/written_directories.h"
#include "output/destinations.h"
#include "text/word_list_file.h"

namespace vorlex {

// What stands in the way of a new directory, when it is no directory: an
// existing directory, as the classic form words it, or what it is.
enum class InTheWay { kAsExistingDirectory, kAsItIs };

// Makes the last component of path a new directory. With reuse an existing
// directory is taken as it is, as what a link there points to when links
// asks so; anything else at path is refused, as inTheWay words it.
StageResult PrepareDirectory(Platform& platform, const std::string& path, bool reuse,
                             Links links = Links::kAsThemselves,
                             InTheWay inTheWay = InTheWay::kAsExistingDirectory);

// Makes path a directory along with whichever of its parents are missing,
// each in turn; existing ones are taken as what links there point to. On
// failure, failedAt is the path that stood in the way or could not be made.
StageResult PrepareDirectories(Platform& platform, const std::string& path, std::string& failedAt);

// A file a run made in the output directory, and its size.
struct MadeFile {
  std::string name;  // within the directory
  uint64_t size = 0;
};

struct ExtractionSettings {
  bool raw = false;    // the word list stays as extracted
  bool force = false;  // an existing output directory is used
  InTheWay inTheWay = InTheWay::kAsExistingDirectory;
  // The directories the run wrote for its earlier packages, when it has
  // several: one of them is refused, and the one taken is noted for package.
  WrittenDirectories* written = nullptr;
  std::string package = {};
  TextLosses* losses = nullptr;  // as PackageOutputs::Losses gives it
};

// The directory is made new (or, with force, taken as it is) and held for
// the run, so that another run into it fails at once; with force, this
// run's output names in it are removed first. The XML file and the data
// files are written into it, and unless raw the word list's records are
// converted as they arrive and their texts take its place.
class FileOutputs final : public PackageOutputs {
 public:
  FileOutputs(Platform& platform, const OutputNames& names, ExtractionSettings settings)
      : platform_(platform), names_(names), settings_(settings) {}
  StageResult Prepare(const File& package) override;
  Destination& Xml() override;
  Destination& Part(uint32_t part) override;
  StageResult Complete() override;
  bool ConvertsWordList() const override { return !settings_.raw; }
  Destination* WordListAsExtracted() override;
  TextLosses* Losses() override { return settings_.losses; }

  // The directory or file that failure is about; empty when it is about
  // none of them (the package, memory).
  std::string PathOf(const StageResult& failure) const;
  // After kDirectoryWrittenThisRun: the earlier package whose outputs the
  // directory holds.
  const std::string& EarlierPackage() const { return earlier_; }
  // The output directory, as the files were made in it.
  const std::string& directory() const { return names_.directory(); }
  // The files this run made that are there now, in the order made: a file
  // removed again (texts that did not take the part's place, a file a
  // failure takes back) is not among them.
  std::vector<MadeFile> MadeFiles() const;

 private:
  Destination& DataFile(uint32_t part);
  // Notes the current file, if it is there, before another takes its place.
  void Settle();

  // Refuses a directory that already exists and that an earlier package of
  // the run wrote into.
  StageResult RefuseEarlierOutput();
  StageResult HoldDirectory();
  // Removes whatever stands at this run's output names, links as
  // themselves, so that none of another run's outputs is left among this
  // one's, however far this one gets.
  StageResult ClearOutputs();
  // The file at the current name made anew and empty, failing as failure
  // says, or put there by a rename, as the word list's texts are.
  StageResult CreateEmpty(Failure failure);
  StageResult ReplaceByEmpty();

  // Whether any output's name is already the package's, or the directory
  // is the package.
  bool ReplacesPackage(const File& package);

  Platform& platform_;
  OutputNames names_;  // the stem settled once the directory is there
  ExtractionSettings settings_;
  // Closed after the files in it.
  Directory directory_;
  std::unique_ptr<Destination> current_;
  std::string currentName_;  // current_'s file
  WordListFiles* wordList_ = nullptr;  // the word list's, while it is current_
  std::string earlier_;
  FileDestination* currentFile_ = nullptr;  // current_, when it is one file
  std::vector<MadeFile> made_;  // those before current_
};

}  // namespace vorlex
