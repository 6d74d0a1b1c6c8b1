#include "text/xml_export.h"

#include "console/texts.h"
#include "text/convert_wide.h"

namespace vorlex {

StageResult ExportXmlSection(Platform& platform, const PackageFile& package,
                             const PackageHeader& header, const char* fileName,
                             XmlSection& xml) {
  const uint32_t size = header.xmlSize;
  if (size == 0) return StageResult::Success();
  // What the short read would find, before the memory for it is requested.
  if (!package.Holds(header.xmlOffset, size)) {
    return StageResult::Error(kXmlReadMessage);
  }

  // Code pages of up to two bytes per unit never need more than the section's
  // own size; others (UTF-8) get their worst case, so valid text always fits.
  const uint64_t capacity = platform.GetAnsiMaxCharSize() <= 2
                                ? size
                                : WorstCaseAnsiSize(platform, size / 2);
  xml.wideBuffer = HeapBlock(platform, size);
  xml.ansiBuffer = HeapBlock(platform, capacity);
  if (!xml.wideBuffer || !xml.ansiBuffer) {
    return StageResult::Error(kNotEnoughMemoryMessage);
  }
  if (platform._llseek(package.handle, header.xmlOffset, 0) != header.xmlOffset) {
    return StageResult::Error(kXmlSeekMessage);
  }
  if (platform._lread(package.handle, xml.wideBuffer.get(), size) != size) {
    return StageResult::Error(kXmlReadMessage);
  }
  const uint32_t length = ConvertWideToAnsi(platform, xml.wideBuffer.get(), size,
                                            xml.ansiBuffer.get(), capacity);
  if (length == 0) return StageResult::Error(kXmlConvertMessage);

  const FileHandle file = platform._lcreat(fileName, 0);
  if (file == kFileError) return StageResult::Error(kXmlCreateMessage);
  xml.file = OpenFile(platform, file);
  if (platform._lwrite(file, xml.ansiBuffer.get(), length) != length) {
    return StageResult::Error(kXmlWriteMessage);
  }
  xml.file.Close();
  return StageResult::Success();
}

}  // namespace vorlex
