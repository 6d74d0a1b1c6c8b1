#include "app/file_outputs.h"

#include "package/data_part.h"
#include "text/word_list_file.h"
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
  return NewFile(names_.Xml(), {kXmlCreateMessage, kXmlWriteMessage, ErrorLine::kCode});
}

Destination& FileOutputs::Part(uint32_t part) {
  return NewFile(names_.Part(part),
                 {kCreateDataMessage, kBlockWriteMessage, ErrorLine::kBlankThenCode});
}

StageResult FileOutputs::Complete() {
  current_.reset();
  if (settings_.raw) return StageResult::Success();
  return ConvertDat3File(platform_, names_.Part(3), names_.Temporary());
}

Destination& FileOutputs::NewFile(std::string path, const FileMessages& messages) {
  current_ = std::make_unique<FileDestination>(platform_, std::move(path), messages);
  return *current_;
}

}  // namespace vorlex
