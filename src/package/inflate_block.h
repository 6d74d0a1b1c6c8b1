// One block's inflation: buffer in, buffer out.
#pragma once

#include <cstdint>
#include <string>

namespace vorlex {

// Deflate never expands beyond 1032:1, so inputSize bytes inflate to at
// most this many.
inline uint64_t InflateBound(uint64_t inputSize) { return 1032 * inputSize; }

// The library that inflates blocks, as --version names it: "libdeflate 1.19"
// or "zlib 1.3". A file of its own per library, so that fuzz builds, whose
// Inflater is their own, still name the library configured.
std::string InflateLibraryVersion();

// Inflates with libdeflate or zlib, as configured; fuzz builds take one that
// skips the Adler-32 check. Each has a file of its own that defines this
// class. One per thread.
class Inflater {
 public:
  Inflater();
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Inflates the zlib stream (RFC 1950, Adler-32 checked) at the start of
  // input into output, which holds capacity bytes. Succeeds only when the
  // stream is complete and yields exactly expected bytes; bytes after the
  // stream's end are ignored.
  bool Inflate(unsigned char* output, uint32_t capacity, uint32_t expected,
               const unsigned char* input, uint32_t inputSize);

 private:
  // The library's own state, where it keeps one (libdeflate's decompressor);
  // opaque here so that no library's header reaches the class's users.
  // Unused by the inflaters whose library keeps none.
  [[maybe_unused]] void* decompressor_ = nullptr;
};

}  // namespace vorlex
