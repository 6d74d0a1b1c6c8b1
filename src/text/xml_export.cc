#include "text/xml_export.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/heap_block.h"
#include "text/convert_wide.h"
#include "text/xml_label.h"

namespace vorlex {
namespace {

constexpr unsigned char kZeros[4096] = {};

// Hands the converted pieces on as one text: its start relabelled, zero
// bytes held back until other bytes follow them (those at the very end are
// dropped), the destination opened at the first bytes that are not zero.
class ConvertedText {
 public:
  ConvertedText(Destination& destination, std::string charset, bool utf8)
      : destination_(destination), charset_(std::move(charset)), utf8_(utf8) {}

  StageResult Add(const unsigned char* bytes, size_t count) {
    size_t end = count;
    while (end > 0 && bytes[end - 1] == 0) --end;
    if (end == 0) {
      heldZeros_ += count;
      return StageResult::Success();
    }
    size_t from = 0;
    if (!opened_) {
      // Relabelling reads the text's start. One that begins with zero bytes
      // has no declaration, however many there are.
      const XmlLabel label = heldZeros_ > 0 ? RelabelXml(kZeros, 1, charset_, utf8_)
                                            : RelabelXml(bytes, end, charset_, utf8_);
      if (StageResult r = destination_.Open(); !r.ok()) return r;
      opened_ = true;
      const auto* head = reinterpret_cast<const unsigned char*>(label.head.data());
      if (StageResult r = destination_.Write(head, label.head.size()); !r.ok()) return r;
      from = label.consumed;
    }
    while (heldZeros_ > 0) {
      const size_t zeros = static_cast<size_t>(std::min<uint64_t>(heldZeros_, sizeof kZeros));
      if (StageResult r = destination_.Write(kZeros, zeros); !r.ok()) return r;
      heldZeros_ -= zeros;
    }
    if (StageResult r = destination_.Write(bytes + from, end - from); !r.ok()) return r;
    heldZeros_ = count - end;
    return StageResult::Success();
  }

  // A text of nothing but zero bytes fails as one that could not be converted.
  StageResult Finish() {
    if (!opened_) return StageResult::Failed(Failure::kConvertXml, 0);
    return destination_.Finish();
  }

  // What the pieces come from failed: the text written so far is taken back.
  StageResult Fail(const StageResult& failure) {
    if (opened_) destination_.Discard();
    return failure;
  }

 private:
  Destination& destination_;
  std::string charset_;
  bool utf8_;
  bool opened_ = false;
  uint64_t heldZeros_ = 0;
};

}  // namespace

StageResult ExportXmlSection(Platform& platform, const PackageFile& package,
                             const PackageHeader& header, Destination& destination,
                             size_t pieceBytes) {
  const uint32_t size = header.xmlSize;
  if (size == 0) return StageResult::Success();
  // What the short read would find, before the memory for it is requested.
  if (!package.Holds(header.xmlOffset, size)) return StageResult::Failed(Failure::kReadXml);

  // Pieces of whole units, so that only the section's end can hold half of
  // one.
  const size_t piece =
      platform.ConvertsInPieces()
          ? std::min<size_t>(size, std::max(pieceBytes, kSmallestXmlPiece) & ~size_t{1})
          : size;
  // Sets of up to two bytes per unit never need more than the piece's own
  // size; others (UTF-8) get their worst case, so valid text always fits.
  const uint64_t capacity = platform.MaxBytesPerUnit() <= 2
                                ? piece
                                : WorstCaseCharsetSize(platform, piece / 2);
  // Released in reverse: the converted piece, then the piece as read.
  HeapBlock wide(platform, piece);
  HeapBlock converted(platform, capacity);
  for (const HeapBlock* buffer : {&wide, &converted}) {
    if (!*buffer) return StageResult::Failed(Failure::kNotEnoughMemory, buffer->status().code());
  }

  // The file names the set it is written in. A byte-order mark, which only
  // UTF-8 can show, is left out of the others, unless it is all there is.
  const std::string charset = platform.XmlCharsetName();
  const bool utf8 = platform.ConvertsToUtf8();
  ConvertedText text(destination, charset, utf8);
  uint64_t at = 0;  // bytes of the section converted or left out so far
  for (;;) {
    if (at > 0 && platform.InterruptSignal() != 0) {
      return text.Fail(StageResult::Failed(Failure::kInterrupted));
    }
    const size_t count = static_cast<size_t>(std::min<uint64_t>(piece, size - at));
    size_t got = 0;
    const Status read = platform.ReadAt(package.file, uint64_t{header.xmlOffset} + at,
                                        wide.get(), count, got);
    if (!read.ok() || got != count) {
      return text.Fail(StageResult::Failed(Failure::kReadXml, read.code()));
    }
    size_t skip = 0;
    if (at == 0) {
      skip = XmlSectionSkip(wide.get(), count, utf8);
      if (skip == size) skip = 0;
    }
    const unsigned char* units = wide.get() + skip;
    const size_t unitCount = (count - skip) / 2;
    // An odd last byte is left out; a unit is never cut in two.
    const bool last = size - at - count < 2;
    const size_t length = last ? unitCount : WidePieceLength(units, unitCount);
    size_t written = 0;
    const Status conversion = platform.ConvertText(units, length, converted.get<char>(),
                                                   static_cast<size_t>(capacity), written);
    if (!conversion.ok()) {
      return text.Fail(StageResult::Failed(Failure::kConvertXml, conversion.code()));
    }
    if (StageResult r = text.Add(converted.get(), written); !r.ok()) return r;
    if (last) return text.Finish();
    at += skip + 2 * length;
  }
}

}  // namespace vorlex
