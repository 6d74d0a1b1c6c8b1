/*
 * Streams the stored XML section through one reused buffer into a destination. Once the
 * destination is open, a failed read or a stop request goes through its Fail, and a complete run
 * ends in Finish.
 */
#include "package/xml_section.h"

#include <algorithm>
#include <cstdint>

#include "platform/heap_block.h"

namespace vorlex {

StageResult ReadXmlSection(Platform& platform, const PackageFile& package,
                           const PackageHeader& header, Destination& destination,
                           size_t pieceBytes, RunStop* stop) {
  const uint32_t size = header.xmlSize;
  if (size == 0) return StageResult::Success();
  // What the short read would find, before the memory for it is requested.
  if (!package.Holds(header.xmlOffset, size)) return StageResult::Failed(Failure::kReadXml);

  // The floor of 2 keeps a pieceBytes of 0 from stalling the loop; a section smaller than the
  // piece gets a buffer of its own size.
  const size_t piece = std::min<size_t>(size, std::max<size_t>(pieceBytes, 2));
  HeapBlock bytes(platform, piece);
  if (!bytes) return StageResult::Failed(Failure::kNotEnoughMemory, bytes.status().code());
  if (StageResult r = destination.Open(); !r.ok()) return r;

  for (uint64_t at = 0; at < size;) {
    // Not asked before the first piece, only between pieces.
    if (const Failure stopped = at > 0 ? StopAsked(platform, stop) : Failure::kNone;
        stopped != Failure::kNone) {
      return destination.Fail(StageResult::Failed(stopped));
    }
    const size_t count = static_cast<size_t>(std::min<uint64_t>(piece, size - at));
    size_t got = 0;
    const Status read =
        ReadPackageAt(platform, package, uint64_t{header.xmlOffset} + at, bytes.get(), count, got);
    // A short read is a failure even with a good status, as Holds accepts any range when the size
    // is unknown.
    if (!read.ok() || got != count) {
      return destination.Fail(StageResult::Failed(Failure::kReadXml, read.code()));
    }
    if (StageResult r = destination.Write(bytes.get(), count); !r.goesOn()) return r;
    at += count;
  }
  return destination.Finish();
}

}  // namespace vorlex
