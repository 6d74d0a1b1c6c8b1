// The one table of failures: for each kind, the name a program tells it
// apart by, its words in either form and whether it concerns a path. The
// console alone prints these words.
#pragma once

#include "failure/stage_result.h"

namespace vorlex {

// The line the classic form prints after a failure's message.
enum class ClassicLine {
  kNone,           // a refusal: no system call is behind it
  kCode,           // "ERROR=%d\n" with the failure's code
  kBlankThenCode,  // "\nERROR=%d\n": the data parts' form
  // "ERROR=%d\n" with NotSeekableError(): a pipe or device named as the
  // package is, in the classic form, a package that cannot be opened.
  kNotSeekableCode,
};

struct FailureRow {
  // A short lower-case name ("decompress_block"), the same in every
  // release; "" for kNone.
  const char* name = "";
  // The options form's words, a console format of the failure's numbers
  // ("%d", "%X"): one line, no "ERROR: ", no exclamation mark.
  const char* words = nullptr;
  // The options form's words instead when no system call failed; null when
  // they are the same.
  const char* refusalWords = nullptr;
  // The classic form's message, a console format as above, with its line
  // breaks, and the line that follows it.
  const char* classic = nullptr;
  ClassicLine classicLine = ClassicLine::kNone;
  // For a block that cannot be had, the options form's words after its
  // place ("cannot decompress"); null for every other kind.
  const char* damageWords = nullptr;
  // Whether it is about an output file or directory, which the failure
  // then names in its path.
  bool concernsPath = false;
};

// failure's row; kNone's (all empty) for a value that is no Failure.
FailureRow RowOf(Failure failure);

// RowOf(failure).name.
const char* FailureName(Failure failure);

// Whether a failure of this kind names the file or directory it is about.
bool ConcernsPath(Failure failure);

}  // namespace vorlex
