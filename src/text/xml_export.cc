#include "text/xml_export.h"

#include "console/texts.h"
#include "platform/heap_block.h"
#include "text/convert_wide.h"

namespace vorlex {

StageResult ExportXmlSection(Platform& platform, const PackageFile& package,
                             const PackageHeader& header, Destination& destination) {
  const auto fail = [](const char* message, SystemError code = 0) {
    return StageResult::Failure(ErrorLine::kCode, message, code);
  };
  const uint32_t size = header.xmlSize;
  if (size == 0) return StageResult::Success();
  // What the short read would find, before the memory for it is requested.
  if (!package.Holds(header.xmlOffset, size)) return fail(kXmlReadMessage);

  // Sets of up to two bytes per unit never need more than the section's own
  // size; others (UTF-8) get their worst case, so valid text always fits.
  const uint64_t capacity = platform.MaxBytesPerUnit() <= 2
                                ? size
                                : WorstCaseAnsiSize(platform, size / 2);
  // Released in reverse: the converted text, then the section as read.
  HeapBlock wide(platform, size);
  HeapBlock converted(platform, capacity);
  for (const HeapBlock* buffer : {&wide, &converted}) {
    if (!*buffer) return fail(kNotEnoughMemoryMessage, buffer->status().code());
  }
  size_t got = 0;
  const Status read = platform.ReadAt(package.file, header.xmlOffset, wide.get(), size, got);
  if (!read.ok() || got != size) return fail(kXmlReadMessage, read.code());
  size_t length = 0;
  const Status conversion =
      ConvertWideToAnsi(platform, wide.get(), size, converted.get(), capacity, length);
  if (!conversion.ok()) return fail(kXmlConvertMessage, conversion.code());

  if (StageResult r = destination.Open(); !r.ok()) return r;
  if (StageResult r = destination.Write(converted.get(), length); !r.ok()) return r;
  return destination.Finish();
}

}  // namespace vorlex
