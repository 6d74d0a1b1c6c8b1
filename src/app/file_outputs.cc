#include "app/file_outputs.h"

#include "package/data_part.h"
#include "text/xml_export.h"

namespace vorlex {

StageResult FileOutputs::Prepare() {
  switch (platform_.Exists(names_.directory())) {
    case PathKind::kDirectory:
      if (settings_.force) return StageResult::Success();
      return StageResult::Refusal(kDirectoryExistsMessage);
    case PathKind::kOther:
      return StageResult::Refusal(settings_.force ? kNotADirectoryMessage
                                                  : kDirectoryExistsMessage);
    case PathKind::kNothing:
      break;
  }
  // Only the last component is made.
  const Status made = platform_.MakeDirectory(names_.directory());
  if (!made.ok()) {
    return StageResult::Failure(ErrorLine::kCode, kCreateDirectoryMessage, made.code());
  }
  return StageResult::Success();
}

Destination& FileOutputs::Xml() {
  current_ = std::make_unique<FileDestination>(
      platform_, names_.Xml(), FileMessages{kXmlCreateMessage, kXmlWriteMessage, ErrorLine::kCode});
  return *current_;
}

Destination& FileOutputs::Part(uint32_t part) {
  constexpr FileMessages kDataFile = {kCreateDataMessage, kBlockWriteMessage,
                                      ErrorLine::kBlankThenCode};
  current_.reset();
  if (part == 3 && !settings_.raw) {
    auto words = std::make_unique<WordListFiles>(platform_, names_.Part(part),
                                                 names_.Temporary(), kDataFile);
    wordList_ = words.get();
    current_ = std::move(words);
  } else {
    current_ = std::make_unique<FileDestination>(platform_, names_.Part(part), kDataFile);
  }
  return *current_;
}

StageResult FileOutputs::Complete() {
  return wordList_ != nullptr ? wordList_->Complete() : StageResult::Success();
}

}  // namespace vorlex
