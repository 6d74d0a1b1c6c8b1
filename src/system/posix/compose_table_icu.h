// Which characters may compose, as ICU's NFC quick check tells.
#pragma once

#include "base/utf8_encoder.h"

namespace vorlex {

// Every character whose NFC quick check is not "yes": the BMP's bits are
// filled on the first call (once per process), the rest asked as met.
const utf8::ComposeTable& IcuComposeTable();

}  // namespace vorlex
