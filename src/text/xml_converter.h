// The XML description converted to the user's character set as its UTF-16LE
// bytes arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "output/destination.h"
#include "platform/heap_block.h"
#include "platform/platform.h"
#include "platform/text_converter.h"
#include "failure/text_losses.h"

namespace vorlex {

// How much of the section is converted at a time: enough for any
// declaration, and memory stays the same whatever the section's size.
inline constexpr size_t kXmlPieceBytes = size_t{1} << 20;
// The least a piece can be, so that each holds a surrogate pair.
inline constexpr size_t kSmallestXmlPiece = 8;

// A destination that takes the section's sectionBytes bytes, converts them
// a piece of pieceBytes at a time (all at once in a set that keeps state
// between characters, and never cutting a character from the marks that
// compose with it), makes the declaration name the character set the text
// is now in and hands the text on to output. A byte-order mark, which only
// UTF-8 can show, is left out of the others, unless it is all there is.
// Zero bytes are held back until other bytes follow them, so those at the
// very end are dropped; output is opened at the first bytes that are not
// zero, and discarded when the text fails later, so a failed conversion
// leaves nothing. A text of nothing but zero bytes fails to convert.
// losses, unless null, counts the characters the set lacked, or under its
// strict fails the first piece that lost any with
// Failure::kXmlCharactersLost, as a conversion that failed.
class XmlConverter final : public Destination {
 public:
  // The buffers come from platform, the text goes through converter.
  XmlConverter(Platform& platform, TextConverter& converter, Destination& output,
               uint64_t sectionBytes, size_t pieceBytes = kXmlPieceBytes,
               TextLosses* losses = nullptr);

  // Gets the buffers; output is opened with the first text.
  StageResult Open() override;
  StageResult Write(const unsigned char* data, size_t size) override;
  // Converts what is left and finishes output.
  StageResult Finish() override;
  // Takes back what output holds of the text and reports failure.
  StageResult Fail(const StageResult& failure) override;

 private:
  // Converts the piece held, up to where it may be cut unless it is the
  // last; what follows the cut starts the next piece.
  StageResult ConvertPiece(bool last);
  // Hands converted bytes on, relabelling the text's start.
  StageResult HandOn(const unsigned char* bytes, size_t count);

  Platform& platform_;
  TextConverter& converter_;
  Destination& output_;
  uint64_t sectionBytes_;
  size_t pieceBytes_;
  TextLosses* losses_;
  size_t piece_ = 0;       // bytes of UTF-16LE converted at a time
  uint64_t capacity_ = 0;  // what the converted piece may take
  std::string charset_;
  bool utf8_ = false;
  // Released in reverse: the converted piece, then the piece as it came.
  HeapBlock wide_;
  HeapBlock converted_;
  size_t held_ = 0;        // bytes of the current piece so far
  uint64_t received_ = 0;  // bytes of the section so far
  bool started_ = false;   // whether the section's start has been converted
  bool opened_ = false;    // whether output is open
  uint64_t heldZeros_ = 0;
};

}  // namespace vorlex
