#include "text/xml_converter.h"

#include <algorithm>
#include <cstring>

#include "text/convert_wide.h"
#include "text/xml_label.h"

namespace vorlex {
namespace {

constexpr unsigned char kZeros[4096] = {};

}  // namespace

XmlConverter::XmlConverter(Platform& platform, TextConverter& converter, Destination& output,
                           uint64_t sectionBytes, size_t pieceBytes, TextLosses* losses)
    : platform_(platform),
      converter_(converter),
      output_(output),
      sectionBytes_(sectionBytes),
      pieceBytes_(pieceBytes),
      losses_(losses) {}

StageResult XmlConverter::Open() {
  // Pieces of whole units, so that only the section's end can hold half of
  // one.
  piece_ = converter_.ConvertsInPieces()
               ? static_cast<size_t>(std::min<uint64_t>(
                     sectionBytes_, std::max(pieceBytes_, kSmallestXmlPiece) & ~size_t{1}))
               : static_cast<size_t>(sectionBytes_);
  // Sets of up to two bytes per unit never need more than the piece's own
  // size; others (UTF-8) get their worst case, so valid text always fits.
  capacity_ = converter_.MaxBytesPerUnit() <= 2 ? piece_ : WorstCaseCharsetSize(converter_, piece_ / 2);
  wide_ = HeapBlock(platform_, piece_);
  converted_ = HeapBlock(platform_, capacity_);
  for (const HeapBlock* buffer : {&wide_, &converted_}) {
    if (!*buffer) return StageResult::Failed(Failure::kNotEnoughMemory, buffer->status().code());
  }
  // The file names the set it is written in.
  charset_ = converter_.XmlCharsetName();
  utf8_ = converter_.ConvertsToUtf8();
  return StageResult::Success();
}

StageResult XmlConverter::Write(const unsigned char* data, size_t size) {
  while (size > 0) {
    // A full last piece: all that can follow is an odd byte, left out.
    if (held_ == piece_) return StageResult::Success();
    const size_t take = std::min(size, piece_ - held_);
    std::memcpy(wide_.get() + held_, data, take);
    held_ += take;
    received_ += take;
    data += take;
    size -= take;
    // A full piece with more to come goes now: an output that has had
    // enough (the root tag read) stops the reading before the next.
    if (held_ == piece_ && sectionBytes_ - received_ >= 2) {
      if (StageResult r = ConvertPiece(false); !r.goesOn()) return r;
    }
  }
  return StageResult::Success();
}

StageResult XmlConverter::Finish() {
  if (StageResult r = ConvertPiece(true); !r.goesOn()) return r;
  // A text of nothing but zero bytes fails as one that could not be converted.
  if (!opened_) return StageResult::Failed(Failure::kConvertXml, 0);
  return output_.Finish();
}

StageResult XmlConverter::Fail(const StageResult& failure) {
  if (opened_) output_.Discard();
  return failure;
}

StageResult XmlConverter::ConvertPiece(bool last) {
  size_t skip = 0;
  if (!started_) {
    skip = XmlSectionSkip(wide_.get(), held_, utf8_);
    if (skip == sectionBytes_) skip = 0;
    started_ = true;
  }
  const unsigned char* units = wide_.get() + skip;
  const size_t unitCount = (held_ - skip) / 2;
  const size_t length = last ? unitCount : WidePieceLength(units, unitCount);
  size_t written = 0;
  size_t replaced = 0;
  const Status conversion = converter_.ConvertText(units, length, converted_.get<char>(),
                                                   static_cast<size_t>(capacity_), written, replaced);
  if (!conversion.ok()) return Fail(StageResult::Failed(Failure::kConvertXml, conversion.code()));
  if (replaced != 0 && losses_ != nullptr) {
    if (losses_->strict) return Fail(StageResult::Failed(Failure::kXmlCharactersLost));
    losses_->xmlCharacters += replaced;
  }
  if (StageResult r = HandOn(converted_.get(), written); !r.goesOn()) return r;
  // What follows the cut starts the next piece.
  const size_t used = skip + 2 * length;
  std::memmove(wide_.get(), wide_.get() + used, held_ - used);
  held_ -= used;
  return StageResult::Success();
}

StageResult XmlConverter::HandOn(const unsigned char* bytes, size_t count) {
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
    if (StageResult r = output_.Open(); !r.ok()) return r;
    opened_ = true;
    const auto* head = reinterpret_cast<const unsigned char*>(label.head.data());
    if (StageResult r = output_.Write(head, label.head.size()); !r.goesOn()) return r;
    from = label.consumed;
  }
  while (heldZeros_ > 0) {
    const size_t zeros = static_cast<size_t>(std::min<uint64_t>(heldZeros_, sizeof kZeros));
    if (StageResult r = output_.Write(kZeros, zeros); !r.goesOn()) return r;
    heldZeros_ -= zeros;
  }
  if (StageResult r = output_.Write(bytes + from, end - from); !r.goesOn()) return r;
  heldZeros_ = count - end;
  return StageResult::Success();
}

}  // namespace vorlex
