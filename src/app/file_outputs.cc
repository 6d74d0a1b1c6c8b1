#include "app/file_outputs.h"

#include "package/data_part.h"
#include "text/xml_export.h"

namespace vorlex {

StageResult PrepareDirectory(Platform& platform, const std::string& path, bool reuse) {
  switch (platform.Exists(path)) {
    case PathKind::kDirectory:
      return reuse ? StageResult::Success() : StageResult::Refusal(kDirectoryExistsMessage);
    case PathKind::kOther:
      return StageResult::Refusal(reuse ? kNotADirectoryMessage : kDirectoryExistsMessage);
    case PathKind::kNothing:
      break;
  }
  const Status made = platform.MakeDirectory(path);
  if (!made.ok()) return StageResult::Error(kCreateDirectoryMessage, made.code());
  return StageResult::Success();
}

StageResult FileOutputs::Prepare() {
  return PrepareDirectory(platform_, names_.directory(), settings_.force);
}

Destination& FileOutputs::Xml() {
  current_ = std::make_unique<FileDestination>(
      platform_, names_.Xml(), FileMessages{kXmlCreateMessage, kXmlWriteMessage, ErrorLine::kCode});
  return *current_;
}

Destination& FileOutputs::Part(uint32_t part) {
  current_.reset();
  if (part == 3 && !settings_.raw) {
    auto words = std::make_unique<WordListFiles>(platform_, names_.Part(part), names_.Temporary());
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
  return wordList_ != nullptr ? &DataFile(3) : nullptr;
}

Destination& FileOutputs::DataFile(uint32_t part) {
  constexpr FileMessages kDataFile = {kCreateDataMessage, kBlockWriteMessage,
                                      ErrorLine::kBlankThenCode};
  current_.reset();  // a word list's texts go first
  wordList_ = nullptr;
  current_ = std::make_unique<FileDestination>(platform_, names_.Part(part), kDataFile);
  return *current_;
}

}  // namespace vorlex
