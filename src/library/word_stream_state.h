// What a WordStream holds: the word list's blocks as they are inflated, and
// the record being read.
#pragma once

#include <memory>
#include <string_view>

#include "failure/stage_result.h"
#include "package/block_stream.h"
#include "package/opened_package.h"
#include "platform/heap_block.h"
#include "platform/platform.h"
#include "platform/text_converter.h"
#include "text/word_records.h"
#include "vorlex/vorlex.h"

namespace vorlex {

// Each record's text is converted alone, as the tool's list of words shows
// it; the pool inflates the blocks ahead on its worker threads.
struct WordStream::State {
  // utf8 converts to UTF-8.
  State(Platform& platform, std::unique_ptr<TextConverter> utf8, const OpenedPackage& package);
  // Gets the buffers and starts the workers.
  Error Begin();
  bool Next(std::string_view& word);

  // Outlives the blocks, which read through it.
  Platform& platform;
  std::unique_ptr<TextConverter> converter;  // to UTF-8, this stream's own
  BlockStream blocks;
  // Released in reverse: the converted text, then the carry buffer.
  HeapBlock carry;
  HeapBlock text;
  uint64_t capacity = 0;  // of text
  WordRecordReader reader{nullptr};
  // Where the next text starts in the tool's list, one line a text: the
  // offsets that its messages report.
  uint64_t position = 0;
  bool supplied = false;  // whether the reader has had bytes yet
  bool ended = false;     // a record of length 0 ended the list
  bool done = false;
  Error error;

 private:
  bool Fail(const StageResult& failure);
};

}  // namespace vorlex
