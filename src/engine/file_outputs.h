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
#include "output/replacement_file.h"
#include "text/word_list_converter.h"

namespace vorlex {

// Makes the last component of path a new directory. With reuse an existing
// directory is taken as it is, as what a link there points to when links
// asks so; anything else at path is refused (kNotADirectory). A failure
// names path.
StageResult PrepareDirectory(Platform& platform, const std::string& path, bool reuse,
                             Links links = Links::kAsThemselves);

// Makes path a directory along with whichever of its parents are missing,
// each in turn; existing ones are taken as what links there point to. A
// failure names the path that stood in the way or could not be made.
StageResult PrepareDirectories(Platform& platform, const std::string& path);

// A file a run made in the output directory, and its size.
struct MadeFile {
  std::string name;  // within the directory
  uint64_t size = 0;
};

struct ExtractionSettings {
  bool raw = false;    // the word list stays as extracted
  bool force = false;  // an existing output directory is used
  // The directories the run wrote for its earlier packages, when it has
  // several: one of them is refused, and the one taken is noted for package.
  WrittenDirectories* written = nullptr;
  std::string package = {};
  TextLosses* losses = nullptr;  // as PackageOutputs::Losses gives it
};

// The word list's records converted into a file that takes the part's
// place once everything succeeded. Only the texts are written: when they
// cannot be had, the run extracts the part again as it is, so the part's
// file is whole and a failure of the part itself is the one reported.
class WordListFiles final : public Destination {
 public:
  // The texts go through converter; losses as WordListConverter's form
  // takes it.
  WordListFiles(Platform& platform, TextConverter& converter, const Directory& directory,
                std::string partName, TextLosses* losses = nullptr);

  StageResult Open() override { return converter_.Open(); }
  // Past the list's end the part's bytes are still read, so that a failure
  // of the part itself shows.
  StageResult Write(const unsigned char* data, size_t size) override {
    return converter_.Write(data, size);
  }
  StageResult Finish() override { return converter_.Finish(); }
  StageResult Fail(const StageResult& failure) override { return converter_.Fail(failure); }
  // After the last part: the texts replace the part's file.
  StageResult Complete() { return texts_.Complete(); }
  // Whether Complete put the texts in the part's place, and their size.
  bool replaced() const { return texts_.replaced(); }
  uint64_t size() const { return texts_.size(); }

 private:
  ReplacementFile texts_;
  WordListConverter converter_;
};

// The directory is made new (or, with force, taken as it is) and held for
// the run, so that another run into it fails at once; with force, this
// run's output names in it are removed first. The XML file and the data
// files are written into it, and unless raw the word list's records are
// converted as they arrive and their texts take its place. A failure about
// the directory or one of the files names it in its path.
class FileOutputs final : public PackageOutputs {
 public:
  // The word list's texts go through converter.
  FileOutputs(Platform& platform, TextConverter& converter, const OutputNames& names,
              ExtractionSettings settings)
      : platform_(platform), converter_(converter), names_(names), settings_(settings) {}
  StageResult Prepare(const File& package) override;
  Destination& Xml() override;
  Destination& Part(uint32_t part) override;
  StageResult Complete() override;
  bool ConvertsWordList() const override { return !settings_.raw; }
  Destination* WordListAsExtracted() override;
  TextLosses* Losses() override { return settings_.losses; }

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
  // Prepare, but for naming the directory in its failures.
  StageResult PrepareFor(const File& package);
  // The path of the file name in the output directory.
  std::string FilePath(const std::string& name) const;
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
  TextConverter& converter_;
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
