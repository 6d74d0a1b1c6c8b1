// zlib and libdeflate on the same block, each called as the tool's inflaters
// call it (src/package/inflate_zlib.cc, inflate_libdeflate.cc; both define
// one Inflater, and fuzz builds link neither, so the calls are repeated
// here). The first byte chooses how:
//   bit 0 clear: as a block: exactly the size given must come out;
//   bit 0 set:   into a buffer of that size, whatever length fits;
// the next two (little-endian) give the size less one, the rest is the zlib
// stream. The size is never 0, as no block is empty (and zlib's uncompress
// takes a length of 0 as room for one byte that it then does not count).
// Holds that:
//   - whatever zlib accepts, libdeflate accepts with the same bytes;
//   - whatever libdeflate alone accepts has the Adler-32 of its output in
//     the stream's trailer, so that it is still the data that was packed;
//   - a stream whose output does not fit is refused by both.
// The libraries are not instrumented, so the fuzzer sees little coverage:
// most mutations are followed by a repair that gives the header a valid
// FCHECK and the stream the Adler-32 of what one library or the other makes
// of it, some by a fresh stream from zlib's deflate with a few bits flipped,
// so that the comparison gets past both checks. The outcomes (both results,
// zlib's reason, the output's length) are branches of their own, for what
// feedback there is.
// VORLEX_INFLATE_DIFF=1 in the environment prints each input that libdeflate
// alone accepts, with zlib's reason, to sort what the corpus holds.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

struct Outcome {
  bool ok = false;
  size_t produced = 0;
  std::vector<unsigned char> bytes;
};

// Why zlib refused: inflate's own message (a static string), or null.
const char* ZlibReason(const unsigned char* input, size_t size, unsigned char* out, size_t room) {
  z_stream stream = {};
  if (inflateInit(&stream) != Z_OK) return "inflateInit failed";
  stream.next_in = const_cast<unsigned char*>(input);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(room);
  inflate(&stream, Z_FINISH);
  const char* reason = stream.msg;
  inflateEnd(&stream);
  return reason;
}

void Report(const uint8_t* data, size_t size, int zlibResult, const char* reason,
            size_t produced) {
  std::fprintf(stderr, "libdeflate alone: %zu bytes out; zlib: %d (%s); input:", produced,
               zlibResult, reason != nullptr ? reason : "no message");
  for (size_t i = 0; i < size; ++i) std::fprintf(stderr, " %02x", data[i]);
  std::fprintf(stderr, "\n");
}

uint32_t Adler(const unsigned char* bytes, size_t size) {
  return static_cast<uint32_t>(adler32(adler32(0, nullptr, 0), bytes, static_cast<uInt>(size)));
}

// The deflate data after the two header bytes, inflated by either library
// into at most room bytes: its length in and out, or false.
bool InflateRaw(bool useZlib, const unsigned char* body, size_t size, unsigned char* out,
                size_t room, size_t& used, size_t& produced) {
  if (useZlib) {
    z_stream stream = {};
    if (inflateInit2(&stream, -15) != Z_OK) return false;
    stream.next_in = const_cast<unsigned char*>(body);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(room);
    const bool ended = inflate(&stream, Z_FINISH) == Z_STREAM_END;
    used = stream.total_in;
    produced = stream.total_out;
    inflateEnd(&stream);
    return ended;
  }
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  if (decompressor == nullptr) return false;
  const bool ended = libdeflate_deflate_decompress_ex(decompressor, body, size, out, room, &used,
                                                      &produced) == LIBDEFLATE_SUCCESS;
  libdeflate_free_decompressor(decompressor);
  return ended;
}

// Whether the outcome is new to the fuzzer: one branch per pair of results,
// per reason zlib gives and per power of two of the output's length.
volatile int sink;
void Classify(int zlibResult, libdeflate_result deflateResult, const char* reason,
              size_t produced) {
  static const char* const kReasons[] = {
      "incorrect header check", "unknown compression method", "invalid window size",
      "invalid block type", "invalid stored block lengths", "too many length or distance symbols",
      "invalid code lengths set", "invalid bit length repeat", "invalid code -- missing end-of-block",
      "invalid literal/lengths set", "invalid distances set", "invalid literal/length code",
      "invalid distance code", "invalid distance too far back", "incorrect data check",
      "need dictionary"};
  int index = -1;
  for (int i = 0; i < static_cast<int>(std::size(kReasons)); ++i) {
    if (reason != nullptr && std::strcmp(reason, kReasons[i]) == 0) index = i;
  }
  switch (index) {
#define CASE(n) case n: sink = n; break;
    CASE(0) CASE(1) CASE(2) CASE(3) CASE(4) CASE(5) CASE(6) CASE(7) CASE(8) CASE(9)
    CASE(10) CASE(11) CASE(12) CASE(13) CASE(14) CASE(15)
#undef CASE
    default: sink = -1;
  }
  // libFuzzer counts a loop's turns in powers of two.
  for (size_t length = produced; length != 0; length >>= 1) sink = sink + 1;
  const int pair = (zlibResult + 8) * 8 + static_cast<int>(deflateResult);
  switch (pair) {
#define CASE(n) case n: sink = n; break;
    CASE(0) CASE(1) CASE(2) CASE(3) CASE(4) CASE(5) CASE(6) CASE(7) CASE(8) CASE(9)
    CASE(10) CASE(11) CASE(12) CASE(13) CASE(14) CASE(15) CASE(16) CASE(17) CASE(18) CASE(19)
    CASE(20) CASE(21) CASE(22) CASE(23) CASE(24) CASE(25) CASE(26) CASE(27) CASE(28) CASE(29)
    CASE(30) CASE(31) CASE(32) CASE(33) CASE(34) CASE(35) CASE(36) CASE(37) CASE(38) CASE(39)
    CASE(40) CASE(41) CASE(42) CASE(43) CASE(44) CASE(45) CASE(46) CASE(47) CASE(48) CASE(49)
    CASE(50) CASE(51) CASE(52) CASE(53) CASE(54) CASE(55) CASE(56) CASE(57) CASE(58) CASE(59)
    CASE(60) CASE(61) CASE(62) CASE(63) CASE(64) CASE(65) CASE(66) CASE(67) CASE(68) CASE(69)
    CASE(70) CASE(71) CASE(72) CASE(73) CASE(74) CASE(75) CASE(76) CASE(77) CASE(78) CASE(79)
#undef CASE
    default: sink = -1;
  }
}

// Replaces the stream by a fresh one from zlib's deflate of its own bytes,
// at a level and strategy the seed picks, with a few bits flipped after the
// header: dynamic blocks whose code lengths are slightly off, mostly.
size_t Redeflate(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  const std::vector<unsigned char> plain(data + 3, data + size);
  z_stream stream = {};
  if (deflateInit2(&stream, static_cast<int>((seed >> 3) % 10), Z_DEFLATED, 15, 8,
                   static_cast<int>((seed >> 7) % 5)) != Z_OK) {
    return size;
  }
  std::vector<unsigned char> packed(deflateBound(&stream, plain.size()));
  stream.next_in = const_cast<unsigned char*>(plain.data());
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  if (!done || 3 + packed.size() > maxSize) return size;
  for (unsigned flips = (seed >> 10) % 4, i = 0; i < flips && packed.size() > 6; ++i) {
    const size_t bit = (seed * 2654435761u + i * 40503u) % ((packed.size() - 6) * 8);
    packed[2 + bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
  }
  std::memcpy(data + 3, packed.data(), packed.size());
  const size_t room = std::max<size_t>(plain.size(), 1);
  data[1] = static_cast<uint8_t>((room - 1) & 0xFF);
  data[2] = static_cast<uint8_t>((room - 1) >> 8);
  return 3 + packed.size();
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  if (size < 5 + 4 || seed % 4 == 0) return size;  // now and then left as mutated
  if (seed % 4 == 3 && size < 0x10000) size = Redeflate(data, size, maxSize, seed);
  unsigned char* stream = data + 3;
  // CM 8, FDICT clear, the window as mutated, FCHECK made valid.
  stream[0] = static_cast<unsigned char>((stream[0] & 0xF0) | 8);
  if ((stream[0] >> 4) > 7 && seed % 8 != 1) stream[0] &= 0x7F;
  stream[1] &= static_cast<unsigned char>(seed % 16 == 2 ? 0xE0 : 0xC0);
  stream[1] = static_cast<unsigned char>(stream[1] + (31 - (stream[0] * 256 + stream[1]) % 31) % 31);
  const size_t room = 1 + (data[1] | static_cast<size_t>(data[2]) << 8);
  std::vector<unsigned char> out(room);
  size_t used = 0, produced = 0;
  const size_t bodySize = size - 5;
  if (!InflateRaw((seed >> 4) % 2 == 0, stream + 2, bodySize, out.data(), room, used, produced)) {
    return size;
  }
  // The trailer right after the deflate data, whatever followed it before.
  const size_t trailerAt = 3 + 2 + used;
  if (trailerAt + 4 > maxSize) return size;
  const uint32_t sum = Adler(out.data(), produced);
  for (int i = 0; i < 4; ++i) data[trailerAt + i] = static_cast<uint8_t>(sum >> (24 - 8 * i));
  size = std::max(size, trailerAt + 4);
  // A block of the length made, mostly.
  if ((data[0] & 1) == 0 && seed % 3 != 0 && produced > 0) {
    data[1] = static_cast<uint8_t>((produced - 1) & 0xFF);
    data[2] = static_cast<uint8_t>((produced - 1) >> 8);
  }
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool exact = (data[0] & 1) == 0;
  const size_t room = 1 + (data[1] | static_cast<size_t>(data[2]) << 8);
  const unsigned char* stream = data + 3;
  const size_t streamSize = size - 3;

  // As inflate_zlib.cc: uncompress into room bytes; a block must fill them.
  Outcome zlib;
  zlib.bytes.assign(room, 0xA5);
  uLongf zlibProduced = room;
  const int zlibResult = uncompress(zlib.bytes.data(), &zlibProduced, stream, streamSize);
  zlib.ok = zlibResult == Z_OK && (!exact || zlibProduced == room);
  zlib.produced = zlibProduced;

  // As inflate_libdeflate.cc: without a length to return, libdeflate insists
  // on exactly room bytes; with one, any length up to room. The input it
  // used is asked for too, to find the trailer.
  Outcome deflate;
  deflate.bytes.assign(room, 0x5A);
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  if (decompressor == nullptr) std::abort();
  size_t used = 0;
  size_t produced = room;
  const libdeflate_result deflateResult = libdeflate_zlib_decompress_ex(
      decompressor, stream, streamSize, deflate.bytes.data(), room, &used,
      exact ? nullptr : &produced);
  libdeflate_free_decompressor(decompressor);
  deflate.ok = deflateResult == LIBDEFLATE_SUCCESS;
  deflate.produced = deflate.ok ? produced : 0;
  const char* reason =
      zlibResult == Z_OK ? nullptr : ZlibReason(stream, streamSize, zlib.bytes.data(), room);
  Classify(zlibResult, deflateResult, reason, deflate.produced);

  if (zlib.ok) {
    if (!deflate.ok || deflate.produced != zlib.produced ||
        std::memcmp(zlib.bytes.data(), deflate.bytes.data(), zlib.produced) != 0) {
      std::fprintf(stderr, "zlib accepted (%zu bytes), libdeflate %s (result %d, %zu bytes)\n",
                   zlib.produced, deflate.ok ? "differs" : "refused",
                   static_cast<int>(deflateResult), deflate.produced);
      std::abort();
    }
    return 0;
  }
  if (deflate.ok) {
    // libdeflate alone: what it made must be what was packed.
    if (used < 6 || used > streamSize) std::abort();
    const unsigned char* trailer = stream + used - 4;
    const uLong stored = static_cast<uLong>(trailer[0]) << 24 | trailer[1] << 16 |
                         trailer[2] << 8 | trailer[3];
    const uLong computed = Adler(deflate.bytes.data(), deflate.produced);
    if (stored != computed) {
      std::fprintf(stderr, "libdeflate alone accepted, Adler-32 %08lx, trailer %08lx\n",
                   computed, stored);
      std::abort();
    }
    // Output that does not fit is refused by both: zlib filled the buffer
    // with the end still to come, so libdeflate must not have found it.
    if (zlibResult == Z_BUF_ERROR) {
      std::fprintf(stderr, "zlib ran out of room at %zu, libdeflate ended at %zu\n", room,
                   deflate.produced);
      std::abort();
    }
    static const bool report = std::getenv("VORLEX_INFLATE_DIFF") != nullptr;
    if (report) Report(data, size, zlibResult, reason, deflate.produced);
  }
  return 0;
}
