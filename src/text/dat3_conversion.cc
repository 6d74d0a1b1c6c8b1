#include "text/dat3_conversion.h"

namespace vorlex {

bool ConvertDat3File(Platform&, const char*) {
  // Text conversion is not built yet: the file stays as extracted.
  return true;
}

}  // namespace vorlex
