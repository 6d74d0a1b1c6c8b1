// A program outside vorlex's tree, built against an installed vorlex: writes
// the words of the package named first, each ended by a NUL as
// `vorlex -z -p words` ends them, and checks that opening the missing file
// named second fails as an open failure. Exits 1 on any failure.
#include <vorlex/vorlex.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// The kind of a package that cannot be opened.
bool IsOpenFailure(const vorlex::Error& error) {
  return error.kind == vorlex::ErrorKind::kOpenPackage;
}

int Fail(const char* what, const vorlex::Error& error) {
  std::fprintf(stderr, "%s: %s (%s)\n", what, error.message.c_str(), error.name());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: consumer PACKAGE MISSING\n");
    return 2;
  }
  if (VORLEX_VERSION_NUMBER != VORLEX_VERSION_MAJOR * 10000 + VORLEX_VERSION_MINOR * 100 +
                                   VORLEX_VERSION_PATCH ||
      std::strcmp(vorlex::Version(), VORLEX_VERSION_STRING) != 0) {
    std::fprintf(stderr, "library %s, header %s\n", vorlex::Version(), VORLEX_VERSION_STRING);
    return 1;
  }

  std::unique_ptr<vorlex::Package> package;
  if (vorlex::Error e = vorlex::Package::Open(argv[1], package); !e.ok()) return Fail("open", e);
  std::unique_ptr<vorlex::WordStream> words;
  if (vorlex::Error e = package->Words(words); !e.ok()) return Fail("words", e);
  for (std::string_view word; words->Next(word);) {
    std::fwrite(word.data(), 1, word.size(), stdout);
    std::fputc('\0', stdout);
  }
  if (!words->error().ok()) return Fail("next", words->error());

  std::unique_ptr<vorlex::Package> missing;
  vorlex::Error e = vorlex::Package::Open(argv[2], missing);
  if (!IsOpenFailure(e)) return Fail("opening a missing file gave another kind", e);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
