// The converter a library call writes its text with.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/text_converter.h"
#include "vorlex/vorlex.h"

namespace vorlex {

// A converter of its own, for one call, to charset, which must be a set the
// tool accepts: one the system knows and that keeps ASCII, as -e asks.
// Null, with error set ("unknown_charset", "charset_not_ascii") as the tool
// words it, when it is not.
std::unique_ptr<TextConverter> ConverterFor(Platform& platform, const std::string& charset,
                                            Error& error);

}  // namespace vorlex
