// The plain ways the benchmark compares vorlex with:
//   vorlex_baseline zlib <package> <output>        inflate every block once
//   vorlex_baseline libdeflate <package> <output>  with zlib or libdeflate and
//                                                  write it to one file
//   vorlex_baseline records <word-list> <output>        convert a word list to UTF-8
//                                                  with a read, seek and write
//                                                  per record
#include <fcntl.h>
#include <libdeflate.h>
#include <unicode/ucnv.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Only the top byte is cast to unsigned, since a byte of 0x80 or more shifted left by 24 would not
// fit in an int. The bytes 00 00 01 00 give 65536, whatever the alignment of p.
uint32_t Le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int Fail(const char* what) {
  std::perror(what);
  return 1;
}

// Walks the package once: header, then the directory of compressed sizes, then each block,
// inflated into one reused buffer and written at once. Every read names its own offset, so no file
// position is carried between steps.
int InflateBlocks(bool useZlib, const char* packagePath, const char* outputPath) {
  const int in = ::open(packagePath, O_RDONLY);
  const int out = ::open(outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return Fail("open");
  unsigned char header[120];
  if (::pread(in, header, sizeof header, 0) != sizeof header) return Fail("header");
  const uint32_t unpacked = Le32(header + 0x1C), blockSize = Le32(header + 0x20);
  const uint32_t directoryAt = Le32(header + 0x54);
  // Rounds up without a sum that could overflow: 150000 bytes in blocks of 65536 make 2 full
  // blocks and 1 for the rest, while an exact multiple adds none.
  const uint32_t blocks = unpacked / blockSize + (unpacked % blockSize != 0);
  std::vector<unsigned char> directory(4 * size_t{blocks});
  if (::pread(in, directory.data(), directory.size(), directoryAt) !=
      static_cast<ssize_t>(directory.size())) {
    return Fail("directory");
  }
  std::vector<unsigned char> input(2 * size_t{blockSize}), output(blockSize);
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  // The blocks lie back to back right after the directory, so adding up the compressed sizes finds
  // the next one.
  uint64_t at = directoryAt + directory.size();
  for (uint32_t i = 0; i < blocks; ++i) {
    const uint32_t size = Le32(&directory[4 * size_t{i}]);
    // The last block holds only what is left: with 150000 bytes and blocks of 65536, block 2
    // expects 18928. The product is taken in 64 bits so that it cannot wrap.
    const uint32_t expected = std::min<uint64_t>(blockSize, unpacked - uint64_t{i} * blockSize);
    if (::pread(in, input.data(), size, static_cast<off_t>(at)) != size) return Fail("block");
    at += size;
    bool inflated;
    if (useZlib) {
      // Goes in as the room in the output and comes back as the length produced. A block that is
      // too short still returns Z_OK, hence the second test.
      uLongf produced = expected;
      inflated = uncompress(output.data(), &produced, input.data(), size) == Z_OK &&
                 produced == expected;
    } else {
      // With a null pointer for the actual length, libdeflate fails unless exactly the expected
      // number of bytes comes out, so no separate comparison is needed.
      inflated = libdeflate_zlib_decompress(decompressor, input.data(), size, output.data(),
                                            expected, nullptr) == LIBDEFLATE_SUCCESS;
    }
    if (!inflated) return Fail("inflate");
    if (::write(out, output.data(), expected) != expected) return Fail("write");
  }
  libdeflate_free_decompressor(decompressor);
  ::close(in);
  // A write error that the system put off can first show up in close, so its result decides the
  // exit status.
  return ::close(out) == 0 ? 0 : Fail("close");
}

int ConvertRecords(const char* wordListPath, const char* outputPath) {
  const int in = ::open(wordListPath, O_RDONLY);
  const int out = ::open(outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return Fail("open");
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("UTF-8", &error);
  std::vector<unsigned char> text(0x100000);
  // Room for the longest text: 0x100000 bytes are 524288 UTF-16 units, each at most 3 bytes in
  // UTF-8, which makes 0x180000.
  std::vector<char> converted(0x180000);
  off_t readAt = 0, writeAt = 0;
  for (;;) {
    unsigned char head[8];
    // From the second record on, the file already stands at readAt, so this seek moves nothing and
    // only adds its cost per record.
    if (::lseek(in, readAt, SEEK_SET) != readAt) return Fail("seek");
    // The end of the file, or fewer than 8 bytes before it, ends the loop as a success.
    if (::read(in, head, 8) != 8) break;
    const uint32_t length = Le32(head) * Le32(head + 4);
    if (length == 0 || length > text.size()) break;
    if (::read(in, text.data(), length) != length) return Fail("read");
    readAt += 8 + length;
    error = U_ZERO_ERROR;
    // The length is in bytes but ICU counts 16-bit units, so 10 bytes are passed as 5. The return
    // value is the number of UTF-8 bytes, which also moves writeAt.
    const int32_t n = ucnv_fromUChars(converter, converted.data(),
                                      static_cast<int32_t>(converted.size()),
                                      reinterpret_cast<const UChar*>(text.data()),
                                      static_cast<int32_t>(length / 2), &error);
    if (U_FAILURE(error)) return Fail("convert");
    if (::lseek(out, writeAt, SEEK_SET) != writeAt) return Fail("seek");
    if (::write(out, converted.data(), n) != n) return Fail("write");
    writeAt += n;
  }
  ucnv_close(converter);
  ::close(in);
  return ::close(out) == 0 ? 0 : Fail("close");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vorlex_baseline zlib|libdeflate|records <input> <output>\n");
    return 2;
  }
  const std::string mode = argv[1];
  // An unknown mode falls through to status 2 before any file is opened, so an existing output is
  // not truncated.
  if (mode == "zlib" || mode == "libdeflate") return InflateBlocks(mode == "zlib", argv[2], argv[3]);
  if (mode == "records") return ConvertRecords(argv[2], argv[3]);
  return 2;
}
