// Runs vorlex's word-list conversion alone on a dat3 file, in the character
// set of the locale: vorlex_dat3_stage <file ending in .da3>
#include <clocale>
#include <cstdio>

#include "platform/platform.h"
#include "text/dat3_conversion.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorlex_dat3_stage <name.da3>\n");
    return 2;
  }
  std::setlocale(LC_CTYPE, "");
  return vorlex::ConvertDat3File(vorlex::SystemPlatform(), argv[1]) ? 0 : 1;
}
