#include "text/xml_export.h"

#include "console/texts.h"
#include "platform/heap_block.h"
#include "text/convert_wide.h"
#include "text/xml_label.h"

namespace vorlex {

StageResult ExportXmlSection(Platform& platform, const PackageFile& package,
                             const PackageHeader& header, Destination& destination) {
  const uint32_t size = header.xmlSize;
  if (size == 0) return StageResult::Success();
  // What the short read would find, before the memory for it is requested.
  if (!package.Holds(header.xmlOffset, size)) return StageResult::Error(kXmlReadMessage);

  // Sets of up to two bytes per unit never need more than the section's own
  // size; others (UTF-8) get their worst case, so valid text always fits.
  const uint64_t capacity = platform.MaxBytesPerUnit() <= 2
                                ? size
                                : WorstCaseAnsiSize(platform, size / 2);
  // Released in reverse: the converted text, then the section as read.
  HeapBlock wide(platform, size);
  HeapBlock converted(platform, capacity);
  for (const HeapBlock* buffer : {&wide, &converted}) {
    if (!*buffer) return StageResult::Error(kNotEnoughMemoryMessage, buffer->status().code());
  }
  size_t got = 0;
  const Status read = platform.ReadAt(package.file, header.xmlOffset, wide.get(), size, got);
  if (!read.ok() || got != size) return StageResult::Error(kXmlReadMessage, read.code());

  // The file names the set it is written in. A byte-order mark, which only
  // UTF-8 can show, is left out of the others, unless it is all there is.
  const std::string charset = platform.XmlCharsetName();
  const bool utf8 = charset == "UTF-8";
  size_t skip = XmlSectionSkip(wide.get(), size, utf8);
  if (skip == size) skip = 0;
  size_t length = 0;
  const Status conversion = ConvertWideToAnsi(platform, wide.get() + skip, size - skip,
                                              converted.get(), capacity, length);
  if (!conversion.ok()) return StageResult::Error(kXmlConvertMessage, conversion.code());
  const XmlLabel label = RelabelXml(converted.get(), length, charset, utf8);

  if (StageResult r = destination.Open(); !r.ok()) return r;
  const auto* head = reinterpret_cast<const unsigned char*>(label.head.data());
  if (StageResult r = destination.Write(head, label.head.size()); !r.ok()) return r;
  const unsigned char* rest = converted.get() + label.consumed;
  if (StageResult r = destination.Write(rest, length - label.consumed); !r.ok()) return r;
  return destination.Finish();
}

}  // namespace vorlex
