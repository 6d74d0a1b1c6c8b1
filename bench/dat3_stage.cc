// Runs vorlex's word-list conversion alone on a dat3 file, in the character
// set of the locale: vorlex_dat3_stage <file ending in .da3>
#include <clocale>
#include <cstdio>

#include "platform/platform.h"
#include <string>

#include "text/word_list_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorlex_dat3_stage <name.da3>\n");
    return 2;
  }
  std::setlocale(LC_CTYPE, "");
  const std::string path = argv[1];
  const std::string temporary = path.substr(0, path.size() - 3) + "tmp";
  return vorlex::ConvertDat3File(vorlex::SystemPlatform(), path, temporary).ok() ? 0 : 1;
}
