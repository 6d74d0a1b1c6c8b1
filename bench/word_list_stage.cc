// Runs vorlex's word-list conversion alone on an extracted word-list file, in the
// character set of the locale, writing the texts beside it:
//   vorlex_word_list_stage <file ending in .da3>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "output/destinations.h"
#include "platform/platform.h"
#include "platform/text_converter.h"
#include "text/word_list_converter.h"

// Streams the list through the converter in pieces, so memory does not grow with the list. The
// first step that fails ends the program with status 1.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorlex_word_list_stage <name.da3>\n");
    return 2;
  }
  // Has to come before the converter is opened, since a program starts in the C locale until it
  // takes over the one from its environment.
  std::setlocale(LC_CTYPE, "");
  vorlex::Platform& platform = vorlex::SystemPlatform();
  const std::string path = argv[1];
  vorlex::File list;
  if (!platform.OpenForRead(path, list).ok()) return 1;
  const size_t slash = path.rfind('/');
  // Keeps the slash: /tmp/a.da3 gives the folder /tmp/ and the name a.da3. Without a slash the
  // folder is the current one.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  vorlex::Directory directory;
  if (!platform.OpenDirectory(folder, directory).ok()) return 1;
  vorlex::FileDestination texts(
      platform, directory, name.substr(0, name.size() - 3) + "tmp",
      {vorlex::Failure::kCreateWordListFile, vorlex::Failure::kWriteWordListFile});
  std::unique_ptr<vorlex::TextConverter> locale;
  if (!platform.OpenConverter("", locale).ok()) return 1;
  vorlex::WordListConverter converter(platform, *locale, texts, {});
  if (!converter.Open().ok()) return 1;
  std::vector<unsigned char> buffer(1 << 21);
  uint64_t offset = 0;
  for (;;) {
    size_t got = 0;
    if (!platform.ReadAt(list, offset, buffer.data(), buffer.size(), got).ok()) return 1;
    // Only an empty read means the end. A short one just moves the offset by what arrived.
    if (got == 0) break;
    if (!converter.Write(buffer.data(), got).ok()) return 1;
    offset += got;
  }
  return converter.Finish().ok() ? 0 : 1;
}
