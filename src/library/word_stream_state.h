// What a WordStream holds: the word list's blocks as they are inflated, and
// the record being read.
#pragma once

#include <memory>
#include <string_view>

#include "engine/package_run.h"
#include "library/call_observer.h"
#include "failure/stage_result.h"
#include "package/opened_package.h"
#include "platform/heap_block.h"
#include "platform/platform.h"
#include "platform/text_converter.h"
#include "text/word_text_reader.h"
#include "vorlex/vorlex.h"

namespace vorlex {

// Each record's text is converted alone, as the tool's list of words shows
// it; the pool inflates the blocks ahead on its worker threads.
struct WordStream::State {
  // utf8 converts to UTF-8; observer is told of the list's bytes as they
  // are pulled, and asked before each piece; threads inflate the list's
  // blocks (0: one per processor).
  State(Platform& platform, std::unique_ptr<TextConverter> utf8, const OpenedPackage& package,
        const Observer& observer, uint32_t threads);
  // Gets the buffers and starts the workers; tells the observer of none
  // read yet.
  Error Begin();
  bool Next(std::string_view& word);

  Platform& platform;
  std::unique_ptr<TextConverter> converter;  // to UTF-8, this stream's own
  Observer observer;  // the caller's, kept as long as the stream
  CallObserver call{observer};
  PulledPart blocks;
  uint64_t pulled = 0;  // of the list's bytes, of total
  uint64_t total = 0;
  // Released in reverse: the converted text, then the reader's carry buffer.
  WordTextReader reader{platform, *converter};
  HeapBlock text;
  uint64_t capacity = 0;  // of text
  // Where the next text starts in the tool's list, one line a text: the
  // offsets that its messages report.
  uint64_t position = 0;
  bool done = false;
  Error error;

 private:
  bool Fail(const StageResult& failure);
};

}  // namespace vorlex
