#include "system/posix/charset_label.h"

#include <unicode/ucnv.h>

#include <initializer_list>

namespace vorlex {

std::string CharsetLabel(const std::string& charsetName) {
  // ICU opens its default converter for an empty name.
  if (charsetName.empty()) return charsetName;
  UErrorCode error = U_ZERO_ERROR;
  std::string converterName;
  if (const char* name = ucnv_getAlias(charsetName.c_str(), 0, &error);
      U_SUCCESS(error) && name != nullptr) {
    converterName = name;
  } else {
    // Names with options ("ibm-943,swaplfnl") are known only to the opening.
    error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(charsetName.c_str(), &error);
    if (U_FAILURE(error)) return charsetName;
    const char* opened = ucnv_getName(converter, &error);
    if (U_SUCCESS(error) && opened != nullptr) converterName = opened;
    ucnv_close(converter);
  }
  for (const char* standard : {"MIME", "IANA"}) {
    error = U_ZERO_ERROR;
    const char* label = ucnv_getStandardName(converterName.c_str(), standard, &error);
    if (U_SUCCESS(error) && label != nullptr && *label != '\0') return label;
  }
  return charsetName;
}

}  // namespace vorlex
