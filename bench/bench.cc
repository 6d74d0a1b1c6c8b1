// Runs vorlex and its baselines several times on generated packages and
// prints medians, ratios and peak memory, then times the conversion of the
// real words' records to UTF-8 in memory:
//   vorlex_bench <work directory> [runs] [real words, UTF-8, one a line]
// With "memory" for runs, only the timing in memory (of the real words'
// list left by an earlier run, else made anew). With "threads" (then the
// runs, then the real words), only the thread counts: -T 1, 2 and 8 in
// pairs against each other and one libdeflate process, -T 64 against the
// default, and peak memory at -T 64 (ThreadCounts).
// Times on a shared machine drift; the ratios within one invocation count.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench_package.h"
#include "output/destinations.h"
#include "platform/platform.h"
#include "platform/text_converter.h"
#include "system/posix/iconv_converter.h"
#include "system/posix/compose_table_icu.h"
#include "base/utf8_encoder.h"
#include "text/word_list_converter.h"

namespace {

namespace fs = std::filesystem;

// Both fields stay 0 until a run fills them in. The seconds are elapsed time, not processor time,
// and take in the start of the process as well as its work.
struct Measure {
  double seconds = 0;
  long peakKiB = 0;
};

// Runs argv (on cpu 0 alone when pinned, as the comparisons of one core with
// the single-threaded baselines need) and measures it; exits on failure.
// The peak memory comes from /usr/bin/time, whose own small size is all the
// process inherits: a child forked from here would count the harness too.
Measure Run(std::vector<std::string> argv, bool pinned) {
  // Every run uses this one path. time's -o replaces the file, so what is read back below belongs
  // to the run that has just ended.
  const std::string peakFile = "/tmp/vorlex-bench-peak";
  // Five items go in front, so the measured program moves to argv[5], which the failure message
  // prints, and argv[0] becomes the time program that execv starts.
  argv.insert(argv.begin(), {"/usr/bin/time", "-f", "%M", "-o", peakFile});
  std::fflush(stdout);  // else the child's stdout would write the buffer again
  const auto begin = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    // The affinity is inherited across exec, so time, the measured program and the threads it
    // starts all share cpu 0.
    if (pinned) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(0, &one);
      ::sched_setaffinity(0, sizeof one, &one);
    }
    // Only stdout is silenced; the child's error messages still reach the terminal. _exit leaves
    // without flushing the stdio buffers or running the exit handlers copied from the parent.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(126);
    // The pointers refer to the strings in argv, which outlive this block; execv needs the null
    // pointer at the end to know where the arguments stop.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The clock is read only after waitpid, so the span covers fork, exec and the small cost of time
  // itself, alike for every program compared.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  // time passes on the exit status of the program it ran, so this catches a failure of the program
  // as well as the 126 and 127 of the child above.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "failed: %s\n", argv[5].c_str());
    std::exit(1);
  }
  // Read only once the status is known to be 0: for a failed command time writes a line of text
  // ahead of the number. A file that is missing or holds no number gives a peak of 0 rather than
  // an error.
  long peakKiB = 0;
  if (std::FILE* peak = std::fopen(peakFile.c_str(), "r")) {
    if (std::fscanf(peak, "%ld", &peakKiB) != 1) peakKiB = 0;
    std::fclose(peak);
  }
  return {seconds, peakKiB};
}

struct Row {
  std::string name;
  double megabytes;  // of input the rate is counted in
  Measure median;
};

// Takes its own copy to sort, so the caller's order is kept. There must be at least one run. With
// an even number the upper of the two middle ones is taken: of 4 runs, index 2.
Measure Median(std::vector<Measure> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
  Measure median = runs[runs.size() / 2];
  // The peak is the highest of all the runs, so it may come from another run than the seconds
  // beside it.
  for (const Measure& run : runs) median.peakKiB = std::max(median.peakKiB, run.peakKiB);
  return median;
}

// The texts of a word list as extracted, one after another, and where each
// ends.
struct Texts {
  // Headers are left out here. Text i runs from ends[i - 1] (0 for the first) up to but not
  // including ends[i]: texts of 6 and 4 bytes give ends 6 and 10.
  std::vector<unsigned char> bytes;
  std::vector<size_t> ends;
};

// A file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The texts of a word list's records, back to back.
Texts TextsOf(const std::vector<unsigned char>& list) {
  Texts texts;
  // The texts together are never longer than the list, which also holds the headers, so this one
  // reservation is enough for the whole loop.
  texts.bytes.reserve(list.size());
  // A record starts with a header of 8 bytes; fewer than that left at the end are ignored.
  for (size_t at = 0; at + 8 <= list.size();) {
    // The top byte is widened to uint32_t before its shift, as a shift by 24 in int could reach
    // the sign bit; the other bytes fit in int.
    auto le32 = [&](size_t i) {
      return list[i] | list[i + 1] << 8 | list[i + 2] << 16 | uint32_t{list[i + 3]} << 24;
    };
    // The text's length in bytes is the product of the two header fields, formed in 64 bits so
    // that it cannot wrap. Fields of 10 and 2 give 20 bytes, and the next record starts 28 bytes
    // further on.
    const uint64_t length = uint64_t{le32(at)} * le32(at + 4);
    // A length of zero ends the list, and a record that would run past the end is dropped along
    // with anything after it.
    if (length == 0 || at + 8 + length > list.size()) break;
    texts.bytes.insert(texts.bytes.end(), list.begin() + static_cast<long>(at + 8),
                       list.begin() + static_cast<long>(at + 8 + length));
    texts.ends.push_back(texts.bytes.size());
    at += 8 + length;
  }
  return texts;
}

// Processor time of this thread: on a shared machine, time spent waiting for
// a processor does not count against a rate per core.
double ThreadSeconds() {
  // Only the calling thread's time is counted, so work that a conversion handed to another thread
  // would not show.
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Converts every text with convert(text, units, out, capacity) -> bytes,
// one after another, with the rest of the buffer as room, as the word-list
// converter gives; best of several rounds; prints GB/s of UTF-16 read and
// the UTF-8 written.
template <typename Convert>
uint64_t TimeConversion(const char* name, const Texts& texts, int rounds, Convert convert) {
  // One UTF-16 unit (2 bytes) becomes at most 3 bytes of UTF-8, and a surrogate pair (4 bytes)
  // becomes 4, so 1000 bytes of text need at most 1500. Filling the buffer here also keeps its
  // first touch out of the timing.
  std::vector<char> out(3 * texts.bytes.size() / 2);
  double best = 1e9;
  uint64_t written = 0;
  // Asking for fewer than three rounds still gives three. Callers that divide by the number of
  // rounds must apply the same minimum.
  for (int round = 0; round < std::max(rounds, 3); ++round) {
    // Started afresh in each round, so the result returned is the output of one pass over the
    // texts, not the sum of all rounds.
    written = 0;
    const double begin = ThreadSeconds();
    size_t start = 0;
    for (const size_t end : texts.ends) {
      const int units = static_cast<int>((end - start) / 2);
      // Each text is written straight after the one before. A result of 0 adds nothing, so the
      // next text then starts at the same place.
      written += static_cast<uint64_t>(
          convert(texts.bytes.data() + start, units, out.data() + written,
                  static_cast<int>(out.size() - written)));
      start = end;
    }
    best = std::min(best, ThreadSeconds() - begin);
  }
  // The rate counts the UTF-16 bytes read, so converters whose output sizes differ can still be
  // compared.
  std::printf("  %-40s %6.2f GB/s  (%.1f MB of UTF-8)\n", name, texts.bytes.size() / best / 1e9,
              written / 1e6);
  return written;
}

// Two forms of the same data are used: the bare texts for the converters that take one text at a
// time, and the list with its headers for WordListConverter, which reads the records itself.
void TimeInMemory(const fs::path& wordList, int rounds) {
  const std::vector<unsigned char> list = ReadFile(wordList);
  const Texts texts = TextsOf(list);
  // Indexed by the number of UTF-8 bytes, 1 to 4; entry 0 is not used.
  uint64_t perLength[5] = {};
  size_t start = 0;
  for (const size_t end : texts.ends) {
    // Stopping at i + 1 < end keeps the second byte of each unit within its own text.
    for (size_t i = start; i + 1 < end; i += 2) {
      const unsigned unit = texts.bytes[i] | texts.bytes[i + 1] << 8;
      if (unit >= 0xDC00 && unit < 0xE000) continue;  // counted with its lead
      // The unit's range decides the length: 0x0041 counts under 1, 0x0439 under 2, 0x4E2D under
      // 3, and the lead surrogate 0xD83D under 4 for its whole pair.
      ++perLength[unit < 0x80 ? 1 : unit < 0x800 ? 2 : unit >= 0xD800 && unit < 0xDC00 ? 4 : 3];
    }
    start = end;
  }
  // Characters are weighted by their length to get bytes: 100 of one byte and 50 of two make 200
  // bytes, shown as 50/50. The factors 200, 300 and 400 below are that weight times 100 percent.
  const double total = perLength[1] + 2.0 * perLength[2] + 3.0 * perLength[3] + 4.0 * perLength[4];
  std::printf("\nin-memory conversion of the real words' %zu records (%.1f MB of UTF-16; UTF-8 "
              "bytes in characters of 1/2/3/4 bytes: %.0f/%.0f/%.0f/%.1f%%), one core, "
              "processor time, best of %d\n",
              texts.ends.size(), texts.bytes.size() / 1e6, 100 * perLength[1] / total,
              200 * perLength[2] / total, 300 * perLength[3] / total, 400 * perLength[4] / total,
              std::max(rounds, 3));
  // Filling the composition table asks ICU about each of the BMP's 65536
  // characters, once per process.
  const auto fillBegin = std::chrono::steady_clock::now();
  // Fetched before any encoder is timed, so that filling the table counts in no encoder's rate.
  const vorlex::utf8::ComposeTable& table = vorlex::IcuComposeTable();
  std::printf("  composition table filled in %.2f ms\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - fillBegin).count() *
                  1e3);
  vorlex::IconvConverter utf8("UTF-8");
  uint64_t general = 0;
  for (const vorlex::utf8::Kernel kernel : vorlex::utf8::AvailableKernels()) {
    const std::string name = std::string("encoder, ") + vorlex::utf8::KernelName(kernel) +
                             (kernel == vorlex::utf8::BestKernel() ? " (dispatched)" : "");
    // Reset for each kernel, so that after the loop it holds the count of the last kernel alone,
    // over all its rounds.
    general = 0;
    // The returned size is not used: records that need the general way count as 0 bytes here, so
    // the total may be below that of a full conversion.
    TimeConversion(name.c_str(), texts, rounds,
                   [&](const unsigned char* text, int units, char* out, int capacity) {
                     const int length =
                         vorlex::utf8::EncodeWith(kernel, text, units, out, capacity, table);
                     // The special result is counted before it is replaced. Anything not above
                     // zero then becomes 0, since TimeConversion adds the result to an unsigned
                     // total, which a negative number would make wrap.
                     general += length == vorlex::utf8::kNeedsGeneralPath;
                     return length > 0 ? length : 0;
                   });
  }
  // The count covers every round, so it is divided by the number TimeConversion really made: 200
  // over 5 rounds means 40 records.
  std::printf("  records that may compose (the general way): %llu\n",
              static_cast<unsigned long long>(general / static_cast<uint64_t>(std::max(rounds, 3))));
  // Kept for the comparison with ICU's output size at the end.
  const uint64_t expected =
      TimeConversion("IconvConverter::Convert (composition check)", texts, rounds,
                     [&](const unsigned char* text, int units, char* out, int capacity) {
                       return utf8.Convert(text, units, out, capacity);
                     });
  const uint64_t icu = TimeConversion(
      "ICU u_strToUTF8 (no composition check)", texts, rounds,
      [](const unsigned char* text, int units, char* out, int capacity) {
        // The texts are 2-aligned where they start: each follows a header of
        // 8 bytes and a text of whole units in a buffer from operator new.
        int32_t length = 0;
        // Must be reset for each text: ICU functions return at once when handed an error code that
        // already says failure, so one bad text would stop all those after it.
        UErrorCode error = U_ZERO_ERROR;
        u_strToUTF8(out, capacity, &length, reinterpret_cast<const UChar*>(text), units, &error);
        return U_SUCCESS(error) ? length : 0;
      });
  // As a run does it: the list's records, in pieces of a block, to the texts
  // of UTF-8 output (joined where that changes nothing).
  vorlex::Platform& platform = vorlex::SystemPlatform();
  std::unique_ptr<vorlex::TextConverter> toUtf8;
  // Leaving here, or on a failure in the loop below, also skips the comparison of output sizes at
  // the end.
  if (!platform.OpenConverter("UTF-8", toUtf8).ok()) return;
  double best = 1e9;
  for (int round = 0; round < std::max(rounds, 3); ++round) {
    // Destination and converter are new in each round and made before the clock is read, so only
    // Open, the writes and Finish are timed.
    vorlex::DiscardDestination nowhere;
    vorlex::WordListConverter converter(platform, *toUtf8, nowhere, {});
    const double begin = ThreadSeconds();
    bool ok = converter.Open().ok();
    // The cuts ignore where records end, so a record may be spread over two writes. A list of
    // 150000 bytes goes in as 65536, 65536 and 18928.
    for (size_t at = 0; ok && at < list.size(); at += 64 << 10) {
      ok = converter.Write(list.data() + at, std::min<size_t>(64 << 10, list.size() - at)).ok();
    }
    if (!ok || !converter.Finish().ok()) return;
    best = std::min(best, ThreadSeconds() - begin);
  }
  // Divides the bytes of the texts without their headers, as the rates above do, so the figures
  // can be set side by side.
  std::printf("  %-40s %6.2f GB/s  (of UTF-16 texts, records read)\n",
              "WordListConverter (as a run converts)", texts.bytes.size() / best / 1e9);
  // A difference is only printed; it does not change the exit status.
  if (icu != expected) std::printf("  different output sizes: %llu vs %llu\n",
                                   static_cast<unsigned long long>(expected),
                                   static_cast<unsigned long long>(icu));
}


// Runs taken in turn, A B A B ..., each ratio within a pair, so that a
// change in the shared machine's speed moves both sides alike; the median.
double InPairs(int pairs, const std::function<Measure()>& a, const std::function<Measure()>& b) {
  std::vector<double> ratios;
  for (int i = 0; i < pairs; ++i) {
    // Kept in a variable of its own because C++ does not fix which operand of a division is
    // evaluated first; this way a always runs before b.
    const double first = a().seconds;
    ratios.push_back(first / b().seconds);
  }
  std::sort(ratios.begin(), ratios.end());
  // The middle of the ratios, not the ratio of two medians: of 9 pairs, index 4 after sorting.
  // There must be at least one pair.
  return ratios[ratios.size() / 2];
}

// The thread count's pairs on the 64 KiB and real-words packages, raw and
// converted, and the peak memory of -T 64 on blocks of 64 KiB, 1 MiB and
// 16 MiB: the read-ahead budget, not the count, bounds it.
void ThreadCounts(const fs::path& work, int pairs, const std::vector<std::u16string>& realWords) {
  struct Package {
    const char* name;
    uint64_t size;
    uint32_t blockSize;
  };
  std::vector<Package> packages = {{"p64k", 256ull << 20, 64 << 10},
                                   {"p1m", 256ull << 20, 1 << 20},
                                   {"p16m", 128ull << 20, 16 << 20}};
  if (!realWords.empty()) packages.push_back({"preal", 256ull << 20, 64 << 10});
  for (const Package& package : packages) {
    const fs::path path = work / (std::string(package.name) + ".dic");
    if (fs::exists(path)) continue;  // the same seed writes the same bytes
    std::printf("generating %s (%llu MiB, %u KiB blocks)\n", package.name,
                static_cast<unsigned long long>(package.size >> 20), package.blockSize >> 10);
    std::fflush(stdout);
    const bool real = std::string(package.name) == "preal";
    // The empty path means that no word list is written beside the package, so this mode does not
    // create real.da3.
    vorlex::bench::WriteBenchPackage(path.string(), package.size, package.blockSize, 7, "",
                                     real ? &realWords : nullptr);
  }
  const std::string out = (work / "out").string();
  // Either output may be absent, as a run writes one or the other; removing what does not exist is
  // not an error here.
  auto clean = [&] { fs::remove_all(out); fs::remove(work / "out.bin"); };
  auto vorlex = [&](const char* package, int threads, bool raw) {
    // Nothing runs yet: the closure is called later, once for each measurement. It copies its
    // arguments but refers to clean, so it must not outlive this function.
    return [=, &clean] {
      // Done before Run starts its clock, so deleting the last output is not part of the time.
      clean();
      std::vector<std::string> argv = {VORLEX_BINARY, "--no-progress", "-T",
                                       std::to_string(threads)};
      if (raw) argv.push_back("-r");
      argv.push_back((work / (std::string(package) + ".dic")).string());
      argv.push_back(out);
      return Run(argv, false);
    };
  };
  auto libdeflate = [&](const char* package) {
    return [=, &clean] {
      clean();
      // Pinned, as this is the single-threaded side; the vorlex runs above are not, since their
      // thread counts need the other processors.
      return Run({VORLEX_BASELINE, "libdeflate", (work / (std::string(package) + ".dic")).string(),
                  (work / "out.bin").string()},
                 true);
    };
  };
  std::printf("\nthread counts, medians of %d pairs (lower is faster)\n", pairs);
  for (const char* package : {"p64k", "preal"}) {
    // Goes by what is on disk, so a preal.dic from an earlier run is measured even when no words
    // are given this time.
    if (!fs::exists(work / (std::string(package) + ".dic"))) continue;
    // The order in which the arguments of printf are evaluated is not fixed, but each InPairs call
    // finishes its own pairs before another starts, so no ratio depends on it.
    std::printf("  %s, raw:     -T 1 / (b) %.2f (target <= 1.05)   -T 2 / (b) %.2f"
                " (two processes: 0.50)   -T 8 / -T 2 %.2f (target <= 1.05)\n",
                package, InPairs(pairs, vorlex(package, 1, true), libdeflate(package)),
                InPairs(pairs, vorlex(package, 2, true), libdeflate(package)),
                InPairs(pairs, vorlex(package, 8, true), vorlex(package, 2, true)));
    std::fflush(stdout);
    std::printf("  %s, default: -T 1 / raw %.2f   -T 2 / -T 1 %.2f   -T 8 / -T 2 %.2f"
                " (target <= 1.05)\n",
                package, InPairs(pairs, vorlex(package, 1, false), vorlex(package, 1, true)),
                InPairs(pairs, vorlex(package, 2, false), vorlex(package, 1, false)),
                InPairs(pairs, vorlex(package, 8, false), vorlex(package, 2, false)));
    std::fflush(stdout);
    // Every processor (the default) against far more threads than any
    // machine here has.
    std::printf("  %s, -T 64 / -T 0: raw %.2f   default %.2f (target <= 1.05)\n", package,
                InPairs(pairs, vorlex(package, 64, true), vorlex(package, 0, true)),
                InPairs(pairs, vorlex(package, 64, false), vorlex(package, 0, false)));
    std::fflush(stdout);
  }
  std::printf("\npeak memory (max RSS), default\n");
  for (const char* package : {"p64k", "p1m", "p16m"}) {
    for (const int threads : {1, 2, 64}) {
      // The first call builds the closure and the second runs it, once for each line: these peaks
      // are single measurements, not medians.
      std::printf("  %-5s -T %-2d %7.1f MiB\n", package, threads,
                  vorlex(package, threads, false)().peakKiB / 1024.0);
    }
  }
  clean();
}

}  // namespace

// Picks one of three modes by argv[2]. The words come from argv[4] after "threads", where argv[3]
// is the number of pairs, and from argv[3] otherwise. A missing argument that the mode needs gives
// status 2; a measured program that fails ends everything through Run.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vorlex_bench <work directory> [runs] [real words]\n");
    return 2;
  }
  const fs::path work = argv[1];
  const bool memoryOnly = argc > 2 && std::string(argv[2]) == "memory";
  if (argc > 2 && std::string(argv[2]) == "threads") {
    fs::create_directories(work);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ThreadCounts(work, argc > 3 ? std::atoi(argv[3]) : 9,
                 argc > 4 ? vorlex::bench::ReadWords(argv[4]) : std::vector<std::u16string>());
    return 0;
  }
  // "memory" stands where the number would be, and atoi would turn it into 0, so that mode gets
  // the default of 5.
  const int runs = memoryOnly ? 5 : argc > 2 ? std::atoi(argv[2]) : 5;
  const std::vector<std::u16string> realWords =
      argc > 3 ? vorlex::bench::ReadWords(argv[3]) : std::vector<std::u16string>();
  fs::create_directories(work);
  if (memoryOnly) {
    if (realWords.empty()) return 2;
    // An existing list is used as it is, whatever words are given now; it has to be deleted for
    // new words to take effect.
    if (!fs::exists(work / "real.da3")) {
      vorlex::bench::WriteBenchPackage((work / "preal.dic").string(), 256ull << 20, 64 << 10, 7,
                                       (work / "real.da3").string(), &realWords);
    }
    TimeInMemory(work / "real.da3", runs);
    return 0;
  }
  ::setenv("LC_ALL", "C.UTF-8", 1);

  struct Package {
    const char* name;
    uint64_t size;
    uint32_t blockSize;
    vorlex::bench::BenchPackage info;
  };
  // The order matters: entries 0, 2 and 3 are picked by index below for the sizes of p64k, p1g and
  // preal.
  Package packages[] = {{"p64k", 256ull << 20, 64 << 10, {}},
                        {"p1m", 256ull << 20, 1 << 20, {}},
                        {"p1g", 1ull << 30, 64 << 10, {}},
                        {"preal", 256ull << 20, 64 << 10, {}}};
  // By reference, so that info is stored in the array. Unlike in ThreadCounts, packages already on
  // disk are written again, which is what yields the sizes in info.
  for (Package& package : packages) {
    const std::string name = package.name;
    // Its info then stays all zero, which does no harm because the runs on preal are added only
    // when there are words.
    if (name == "preal" && realWords.empty()) continue;
    const fs::path path = work / (name + ".dic");
    std::printf("generating %s (%llu MiB, %u KiB blocks)\n", package.name,
                static_cast<unsigned long long>(package.size >> 20), package.blockSize >> 10);
    std::fflush(stdout);
    package.info = vorlex::bench::WriteBenchPackage(
        path.string(), package.size, package.blockSize, 7,
        name == "p64k"    ? (work / "words.da3").string()
        : name == "preal" ? (work / "real.da3").string()
                          : "",
        name == "preal" ? &realWords : nullptr);
  }
  const auto& p64k = packages[0].info;
  std::printf("p64k: %.1f MiB package (%.2f:1), %llu word records, word list %.1f MiB\n\n",
              p64k.packageSize / 1048576.0, double(p64k.unpackedSize) / p64k.packageSize,
              static_cast<unsigned long long>(p64k.wordRecords), p64k.wordListSize / 1048576.0);

  const std::string out = (work / "out").string();
  auto clean = [&] { fs::remove_all(out); fs::remove(work / "out.bin"); };
  auto vorlex = [&](const char* package, bool pinned, bool raw = true) {
    return [=, &clean] {
      clean();
      std::vector<std::string> argv = {VORLEX_BINARY,
                                       (work / (std::string(package) + ".dic")).string(), out};
      if (raw) argv.push_back("/raw");
      return Run(argv, pinned);
    };
  };
  auto baseline = [&](const char* mode, const char* package) {
    return [=, &clean] {
      clean();
      return Run({VORLEX_BASELINE, mode, (work / (std::string(package) + ".dic")).string(),
                  (work / "out.bin").string()},
                 true);
    };
  };
  const fs::path wordList = work / "stage.da3";
  auto wordListStage = [&] {
    // The stage works on a copy, so words.da3 stays unchanged for recordLoop and for the next run.
    // The copying is done before the clock starts.
    fs::copy_file(work / "words.da3", wordList, fs::copy_options::overwrite_existing);
    return Run({VORLEX_WORD_LIST_STAGE, wordList.string()}, false);
  };
  auto recordLoop = [&] {
    clean();
    return Run({VORLEX_BASELINE, "records", (work / "words.da3").string(),
                (work / "out.bin").string()},
               false);
  };

  // Rates are in millions of bytes, not MiB. The p1m runs use p64k's size too, as both packages
  // are requested at 256 MiB.
  const double mb256 = p64k.unpackedSize / 1e6, mb1g = packages[2].info.unpackedSize / 1e6;
  const double mbWordList = p64k.wordListSize / 1e6;
  struct Config {
    // Also the key in medians, so it must be unique and match, letter for letter, the names given
    // to ratio below.
    const char* name;
    // 0 means that no rate applies; the table then shows 0 instead of a division.
    double megabytes;
    std::function<Measure()> run;
  };
  const double mbReal = packages[3].info.unpackedSize / 1e6;
  std::vector<Config> configs = {
      {"(a) zlib inflate + write, 64 KiB", mb256, baseline("zlib", "p64k")},
      {"(b) libdeflate inflate + write, 64 KiB", mb256, baseline("libdeflate", "p64k")},
      {"vorlex /raw, one core, 64 KiB", mb256, vorlex("p64k", true)},
      {"vorlex /raw, both cores, 64 KiB", mb256, vorlex("p64k", false)},
      {"(b) libdeflate inflate + write, 1 MiB", mb256, baseline("libdeflate", "p1m")},
      {"vorlex /raw, one core, 1 MiB", mb256, vorlex("p1m", true)},
      {"vorlex /raw, both cores, 1 MiB", mb256, vorlex("p1m", false)},
      {"vorlex /raw, both cores, 1 GiB, 64 KiB", mb1g, vorlex("p1g", false)},
      {"(c) record loop, word list to UTF-8", mbWordList, recordLoop},
      {"vorlex word-list conversion to UTF-8", mbWordList, wordListStage},
      {"vorlex, bundled sample", 0,
       [&] {
         clean();
         return Run({VORLEX_BINARY, VORLEX_SAMPLE, out}, false);
       }},
  };
  if (!realWords.empty()) {
    configs.push_back({"(b) libdeflate inflate + write, real words", mbReal,
                       baseline("libdeflate", "preal")});
    configs.push_back({"vorlex /raw, one core, real words", mbReal, vorlex("preal", true)});
    configs.push_back(
        {"vorlex default, one core, real words", mbReal, vorlex("preal", true, false)});
    configs.push_back({"vorlex /raw, both cores, real words", mbReal, vorlex("preal", false)});
    configs.push_back(
        {"vorlex default, both cores, real words", mbReal, vorlex("preal", false, false)});
  }
  std::map<std::string, Measure> medians;
  std::printf("%-42s %10s %10s %10s\n", "run (median of runs)", "seconds", "MB/s", "peak MiB");
  for (const Config& config : configs) {
    std::vector<Measure> measured;
    // The runs of one configuration follow each other directly, so a ratio of two medians also
    // takes in any drift between them; the paired ratios further down do not.
    for (int i = 0; i < runs; ++i) measured.push_back(config.run());
    const Measure median = Median(measured);
    medians[config.name] = median;
    std::printf("%-42s %10.4f %10.0f %10.1f\n", config.name, median.seconds,
                config.megabytes > 0 ? config.megabytes / median.seconds : 0.0,
                median.peakKiB / 1024.0);
    std::fflush(stdout);
  }
  clean();
  fs::remove(wordList);

  // A name that is not in the map would be added with zero seconds instead of reported, giving a
  // meaningless ratio.
  auto ratio = [&](const char* a, const char* b) {
    return medians[a].seconds / medians[b].seconds;
  };
  std::printf("\nratios (lower is faster)\n");
  std::printf("  one core / (b), 64 KiB:   %.2f   (target <= 1.15)\n",
              ratio("vorlex /raw, one core, 64 KiB", "(b) libdeflate inflate + write, 64 KiB"));
  std::printf("  both cores / (b), 64 KiB: %.2f   (target <= 0.70)\n",
              ratio("vorlex /raw, both cores, 64 KiB", "(b) libdeflate inflate + write, 64 KiB"));
  std::printf("  (b) / (a), 64 KiB:        %.2f\n",
              ratio("(b) libdeflate inflate + write, 64 KiB", "(a) zlib inflate + write, 64 KiB"));
  std::printf("  one core / (b), 1 MiB:    %.2f\n",
              ratio("vorlex /raw, one core, 1 MiB", "(b) libdeflate inflate + write, 1 MiB"));
  std::printf("  both cores / (b), 1 MiB:  %.2f\n",
              ratio("vorlex /raw, both cores, 1 MiB", "(b) libdeflate inflate + write, 1 MiB"));
  // Read the other way round from the lines above: it tells how many times faster the conversion
  // is than the record loop, so larger is better.
  std::printf("  (c) / word-list conversion:    %.1f   (target >= 50)\n",
              ratio("(c) record loop, word list to UTF-8", "vorlex word-list conversion to UTF-8"));
  std::printf("  peak 1 GiB vs 256 MiB:    %.1f vs %.1f MiB\n",
              medians["vorlex /raw, both cores, 1 GiB, 64 KiB"].peakKiB / 1024.0,
              medians["vorlex /raw, both cores, 64 KiB"].peakKiB / 1024.0);
  // Everything from here on needs preal.dic or real.da3, which this run wrote only if it was given
  // words.
  if (realWords.empty()) return 0;
  auto inPairs = [&](const std::function<Measure()>& a, const std::function<Measure()>& b) {
    // At least 15 pairs, even when fewer runs were asked for.
    return InPairs(std::max(runs, 15), a, b);
  };
  std::printf("  default / /raw, real words, both cores, in pairs: %.2f   (target <= 1.20)\n",
              inPairs(vorlex("preal", false, false), vorlex("preal", false)));
  std::printf("  /raw, both cores / (b), real words, in pairs:     %.2f   (target <= 0.60)\n",
              inPairs(vorlex("preal", false), baseline("libdeflate", "preal")));
  std::printf("  /raw, both cores / (b), 64 KiB, in pairs:         %.2f   (target <= 0.60)\n",
              inPairs(vorlex("p64k", false), baseline("libdeflate", "p64k")));
  // The paired runs have left output behind again since the earlier cleaning.
  clean();
  std::printf("  default / /raw, real words, one core: %.2f\n",
              ratio("vorlex default, one core, real words", "vorlex /raw, one core, real words"));
  std::printf("  /raw / (b), real words, one core:     %.2f\n",
              ratio("vorlex /raw, one core, real words",
                    "(b) libdeflate inflate + write, real words"));
  std::printf("  peak, default, real words:            %.1f MiB\n",
              medians["vorlex default, both cores, real words"].peakKiB / 1024.0);
  TimeInMemory(work / "real.da3", runs);
  return 0;
}
