// The library's Package: each call is one of the tool's runs on a package
// that is already open.
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/check_outputs.h"
#include "engine/file_outputs.h"
#include "engine/output_names.h"
#include "engine/package_run.h"
#include "engine/package_summary.h"
#include "engine/unpack.h"
#include "engine/version.h"
#include "failure/failure_table.h"
#include "library/call_observer.h"
#include "library/charset_converter.h"
#include "library/error_value.h"
#include "library/package_state.h"
#include "library/word_stream_state.h"
#include "output/destinations.h"
#include "package/standard_input.h"

namespace vorlex {
namespace {

// A caller's sink as a destination; a sink that stops ends the part early.
class SinkDestination final : public Destination {
 public:
  // Keeps a reference, so the sink must outlive the destination; Part builds one on its stack for
  // a single run.
  explicit SinkDestination(const ByteSink& sink) : sink_(sink) {}
  StageResult Open() override { return StageResult::Success(); }
  StageResult Write(const unsigned char* data, size_t size) override {
    // A sink that returns false is no failure: Enough() leaves ok() true and only makes goesOn()
    // false.
    return sink_(data, size) ? StageResult::Success() : StageResult::Enough();
  }
  StageResult Finish() override { return StageResult::Success(); }

 private:
  const ByteSink& sink_;
};

// The characters lost from the dictionary's name are counted apart in TextLosses and are not
// carried over here.
Losses LossesOf(const TextLosses& counted) {
  return {.words = counted.words,
          .wordsLost = counted.wordsLost,
          .wordCharacters = counted.wordCharacters,
          .xmlCharacters = counted.xmlCharacters};
}

}  // namespace

Package::Package(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because unique_ptr needs the complete State to delete it, and package_state.h is
// included above.
Package::~Package() = default;

// As in the other ways to open, package is replaced only once opening has succeeded, so a failure
// leaves the caller's old pointer as it was.
Error Package::Open(const std::string& path, std::unique_ptr<Package>& package) {
  auto state = std::make_unique<State>();
  // The name is more than a label: Extract derives its output names from it.
  state->name = path;
  if (Error error = state->Opened(state->package.Open(path)); !error.ok()) return error;
  package.reset(new Package(std::move(state)));
  return {};
}

// Copies the source into a temporary file first, then adopts that file as the package.
Error Package::OpenFrom(const ByteSource& source, const std::string& name,
                        std::unique_ptr<Package>& package) {
  auto state = std::make_unique<State>();
  state->name = name;
  File file;
  uint64_t size = 0;
  StageResult result = SpoolToTemporary(
      state->platform,
      [&](unsigned char* buffer, size_t count, size_t& got) {
        // A source that returns false gives kReadPackageSource with code 0, since no system call
        // failed.
        return source(buffer, count, got) ? StageResult::Success()
                                          : StageResult::Failed(Failure::kReadPackageSource);
      },
      file, size);
  // Adopted only after a complete spool; a failure of either step then goes through the one Opened
  // call below.
  if (result.ok()) result = state->package.Adopt(std::move(file), size);
  if (Error error = state->Opened(result); !error.ok()) return error;
  package.reset(new Package(std::move(state)));
  return {};
}

// The lambda holds its own copy of reader because the package reads after this call returns.
// Whatever reader itself refers to must live as long as the package.
Error Package::OpenReader(const ByteReader& reader, uint64_t size, const std::string& name,
                          std::unique_ptr<Package>& package) {
  auto state = std::make_unique<State>();
  state->name = name;
  // A reader that fails has no system error to tell.
  PackageReader read = [reader](uint64_t offset, void* buffer, size_t count, size_t& got) {
    // Cleared first, so a reader that fails without setting got reports no bytes.
    got = 0;
    return reader(offset, static_cast<unsigned char*>(buffer), count, got)
               ? Status::Ok()
               : Status::Failure(0);
  };
  if (Error error = state->Opened(state->package.Adopt(std::move(read), size)); !error.ok()) {
    return error;
  }
  package.reset(new Package(std::move(state)));
  return {};
}

// Captures only the view, not the bytes: the caller's buffer must stay in place and unchanged
// while the package is in use.
Error Package::OpenBytes(std::string_view bytes, const std::string& name,
                         std::unique_ptr<Package>& package) {
  return OpenReader(
      [bytes](uint64_t offset, unsigned char* buffer, size_t count, size_t& got) {
        // The offset is compared before the subtraction, which would wrap past the end. With 10
        // bytes, offset 8 and count 4 give 2 bytes, and offset 10 gives 0.
        got = offset < bytes.size()
                  ? static_cast<size_t>(std::min<uint64_t>(count, bytes.size() - offset))
                  : 0;
        // An empty view may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (got != 0) std::memcpy(buffer, bytes.data() + offset, got);
        // Reaching the end is a short or zero count, not a failed read.
        return true;
      },
      bytes.size(), name, package);
}

Error Package::Info(PackageInfo& info) const {
  Platform& platform = state_->platform;
  Error error;
  const std::unique_ptr<TextConverter> converter = ConverterFor(platform, "UTF-8", error);
  if (!converter) return error;
  PackageSummary summary;
  // info is written only after this succeeds, so a failure leaves the caller's values alone.
  if (StageResult r = SummarisePackage(platform, *converter, state_->package, summary); !r.ok()) {
    return ErrorOf(platform, r);
  }
  const PackageHeader& header = summary.header;
  info = {};
  info.formatVersion = header.formatVersion;
  info.headerLayout = summary.LayoutName();
  info.unpackedSize = header.unpackedSize;
  info.blockSize = header.blockSize;
  info.blockCount = summary.blockCount;
  info.storedSize = summary.storedSize;
  info.ratio = summary.Ratio();
  info.xmlOffset = header.xmlOffset;
  info.xmlSize = header.xmlSize;
  for (uint32_t k = 0; k < kPartCount; ++k) info.parts[k] = {summary.parts[k].start, summary.parts[k].size};
  // The texts are moved out of the local summary last, after its own methods have been called.
  info.name = std::move(summary.name);
  info.languages = std::move(summary.languages);
  return {};
}

Error Package::Xml(std::string& text, const std::string& charset) const {
  Losses losses;
  return Xml(text, charset, losses);
}

// Both results are emptied before anything can fail, so text stays empty after an error instead of
// keeping an earlier call's XML.
Error Package::Xml(std::string& text, const std::string& charset, Losses& losses,
                   bool strict) const {
  text.clear();
  losses = {};
  TextLosses counted{.strict = strict};
  Platform& platform = state_->platform;
  Error error;
  const std::unique_ptr<TextConverter> converter = ConverterFor(platform, charset, error);
  if (!converter) return error;
  MemoryDestination converted;
  OneOutput outputs(converted, &counted);
  // Only the XML is asked for, and the final null stands where Part passes its CallObserver, so no
  // caller's check is handed to this run.
  const StageResult result =
      RunPackage(platform, converter.get(), state_->package, {}, {.xml = true}, outputs, nullptr);
  // Copied before the result is tested, so the caller also gets the counts of a run that failed.
  losses = LossesOf(counted);
  if (!result.ok()) return ErrorOf(platform, result);
  text = std::move(converted.bytes);
  return {};
}

Error Package::Part(uint32_t part, const ByteSink& sink) const {
  // An Observer with empty functions is never called: CallObserver tests each one, reports nothing
  // and never cancels.
  return Part(part, sink, Observer{});
}

Error Package::Part(uint32_t part, const ByteSink& sink, const Observer& observer) const {
  // Must come before the shift below, which is undefined for a part number as large as the width
  // of unsigned.
  if (part >= kPartCount) {
    return {ErrorKind::kNoSuchPart,
            std::string(RowOf(Failure::kNoSuchPart).words) + " " + std::to_string(part), 0};
  }
  Platform& platform = state_->platform;
  SinkDestination destination(sink);
  OneOutput outputs(destination);
  CallObserver call(observer);
  // The parts are a bit mask, so part 1 becomes 1u << 1, or 2. The converter is null because raw
  // part bytes need no text conversion, and call serves as both observer and stop check.
  return ErrorOf(platform, RunPackage(platform, nullptr, state_->package, {},
                                      {.parts = 1u << part, .threads = threads()}, outputs,
                                      &call, &call));
}

Error Package::Part(uint32_t part, std::string& bytes) const {
  bytes.clear();
  // This sink never stops early, so success means that the bytes were not cut short by it.
  Error error = Part(part, [&](const unsigned char* data, size_t size) {
    bytes.append(reinterpret_cast<const char*>(data), size);
    return true;
  });
  // Drops what had been collected before the failure, so a caller never sees part of the data
  // beside an error.
  if (!error.ok()) bytes.clear();
  return error;
}

Error Package::Words(std::unique_ptr<WordStream>& words) const { return Words(words, {}); }

Error Package::Words(std::unique_ptr<WordStream>& words, const Observer& observer) const {
  Error error;
  std::unique_ptr<TextConverter> converter = ConverterFor(state_->platform, "UTF-8", error);
  if (!converter) return error;
  // The converter is moved into the stream's state because the stream goes on using it after this
  // call returns.
  auto state = std::make_unique<WordStream::State>(state_->platform, std::move(converter),
                                                   state_->package, observer, threads());
  // words is set only after Begin succeeds; on failure the state is destroyed here and the
  // caller's pointer is kept.
  if (error = state->Begin(); !error.ok()) return error;
  words.reset(new WordStream(std::move(state)));
  return {};
}

Error Package::Test() const { return Test(Observer{}); }

// Takes the same path through UnpackOpenedPackage as Extract, but with CheckOutputs in place of
// FileOutputs and always with UTF-8.
Error Package::Test(const Observer& observer) const {
  Platform& platform = state_->platform;
  Error error;
  const std::unique_ptr<TextConverter> converter = ConverterFor(platform, "UTF-8", error);
  if (!converter) return error;
  CheckOutputs outputs(platform, *converter);
  CallObserver call(observer);
  return ErrorOf(platform,
                 UnpackOpenedPackage(platform, *converter, state_->package, outputs, &call, &call,
                                     threads()));
}

Error Package::Extract(const std::string& parent, std::string& directory,
                       const ExtractOptions& options) const {
  Losses losses;
  return Extract(parent, directory, options, losses);
}

// directory is filled only at the very end, so it is empty after any failure, even one met after
// outputs were begun.
Error Package::Extract(const std::string& parent, std::string& directory,
                       const ExtractOptions& options, Losses& losses) const {
  directory.clear();
  losses = {};
  Platform& platform = state_->platform;
  Error error;
  const std::unique_ptr<TextConverter> converter = ConverterFor(platform, options.charset, error);
  if (!converter) return error;
  // Comes after the charset check, so an unusable charset is refused before any directory is
  // prepared.
  if (StageResult r = PrepareDirectories(platform, parent); !r.ok()) return ErrorOf(platform, r);
  // Built from the name given when the package was opened; an empty result is reported as
  // kNameTooLong.
  const std::optional<OutputNames> names = OutputNames::Inside(parent, state_->name, StemEnd::kLastDot);
  if (!names) return ErrorOf(platform, StageResult::Failed(Failure::kNameTooLong));
  // Declared before outputs, which holds a pointer to it, so that it is destroyed after them.
  TextLosses counted{.strict = options.strict};
  FileOutputs outputs(platform, *converter, *names,
                      {.raw = options.raw, .force = options.force, .losses = &counted});
  CallObserver call(options.observer);
  const StageResult result =
      UnpackOpenedPackage(platform, *converter, state_->package, outputs, &call, &call,
                          threads());
  // As in Xml, the counts are handed over even when the run failed.
  losses = LossesOf(counted);
  if (!result.ok()) return ErrorOf(platform, result);
  directory = names->directory();
  return {};
}

// The value is atomic, so it may be set while another thread runs a call. A call reads it once as
// it starts its work, so a change affects later calls only; relaxed order is enough because the
// number guards no other data.
void Package::SetThreads(uint32_t threads) {
  state_->threads.store(threads, std::memory_order_relaxed);
}

uint32_t Package::threads() const { return state_->threads.load(std::memory_order_relaxed); }

const char* Version() { return VersionNumber(); }

}  // namespace vorlex
