// Runs vorlex and its baselines several times on generated packages and
// prints medians, ratios and peak memory:
//   vorlex_bench <work directory> [runs]
// Times on a shared machine drift; the ratios within one invocation count.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_package.h"

namespace {

namespace fs = std::filesystem;

struct Measure {
  double seconds = 0;
  long peakKiB = 0;
};

// Runs argv (on cpu 0 alone when pinned, as the comparisons of one core with
// the single-threaded baselines need) and measures it; exits on failure.
// The peak memory comes from /usr/bin/time, whose own small size is all the
// process inherits: a child forked from here would count the harness too.
Measure Run(std::vector<std::string> argv, bool pinned) {
  const std::string peakFile = "/tmp/vorlex-bench-peak";
  argv.insert(argv.begin(), {"/usr/bin/time", "-f", "%M", "-o", peakFile});
  const auto begin = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    if (pinned) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(0, &one);
      ::sched_setaffinity(0, sizeof one, &one);
    }
    if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "failed: %s\n", argv[5].c_str());
    std::exit(1);
  }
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

Measure Median(std::vector<Measure> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
  Measure median = runs[runs.size() / 2];
  for (const Measure& run : runs) median.peakKiB = std::max(median.peakKiB, run.peakKiB);
  return median;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vorlex_bench <work directory> [runs]\n");
    return 2;
  }
  const fs::path work = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  fs::create_directories(work);
  ::setenv("LC_ALL", "C.UTF-8", 1);

  struct Package {
    const char* name;
    uint64_t size;
    uint32_t blockSize;
    vorlex::bench::BenchPackage info;
  };
  Package packages[] = {{"p64k", 256ull << 20, 64 << 10, {}},
                        {"p1m", 256ull << 20, 1 << 20, {}},
                        {"p1g", 1ull << 30, 64 << 10, {}}};
  for (Package& package : packages) {
    const fs::path path = work / (std::string(package.name) + ".dic");
    std::printf("generating %s (%llu MiB, %u KiB blocks)\n", package.name,
                static_cast<unsigned long long>(package.size >> 20), package.blockSize >> 10);
    std::fflush(stdout);
    package.info = vorlex::bench::WriteBenchPackage(
        path.string(), package.size, package.blockSize, 7,
        std::string(package.name) == "p64k" ? (work / "words.dat3").string() : "");
  }
  const auto& p64k = packages[0].info;
  std::printf("p64k: %.1f MiB package (%.2f:1), %llu word records, dat3 %.1f MiB\n\n",
              p64k.packageSize / 1048576.0, double(p64k.unpackedSize) / p64k.packageSize,
              static_cast<unsigned long long>(p64k.wordRecords), p64k.dat3Size / 1048576.0);

  const std::string out = (work / "out").string();
  auto clean = [&] { fs::remove_all(out); fs::remove(work / "out.bin"); };
  auto vorlex = [&](const char* package, bool pinned) {
    return [=, &clean] {
      clean();
      return Run({VORLEX_BINARY, (work / (std::string(package) + ".dic")).string(), out, "/raw"},
                 pinned);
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
  const fs::path dat3 = work / "stage.da3";
  auto dat3Stage = [&] {
    fs::copy_file(work / "words.dat3", dat3, fs::copy_options::overwrite_existing);
    return Run({VORLEX_DAT3_STAGE, dat3.string()}, false);
  };
  auto recordLoop = [&] {
    clean();
    return Run({VORLEX_BASELINE, "records", (work / "words.dat3").string(),
                (work / "out.bin").string()},
               false);
  };

  const double mb256 = p64k.unpackedSize / 1e6, mb1g = packages[2].info.unpackedSize / 1e6;
  const double mbDat3 = p64k.dat3Size / 1e6;
  struct Config {
    const char* name;
    double megabytes;
    std::function<Measure()> run;
  };
  const Config configs[] = {
      {"(a) zlib inflate + write, 64 KiB", mb256, baseline("zlib", "p64k")},
      {"(b) libdeflate inflate + write, 64 KiB", mb256, baseline("libdeflate", "p64k")},
      {"vorlex /raw, one core, 64 KiB", mb256, vorlex("p64k", true)},
      {"vorlex /raw, both cores, 64 KiB", mb256, vorlex("p64k", false)},
      {"(b) libdeflate inflate + write, 1 MiB", mb256, baseline("libdeflate", "p1m")},
      {"vorlex /raw, one core, 1 MiB", mb256, vorlex("p1m", true)},
      {"vorlex /raw, both cores, 1 MiB", mb256, vorlex("p1m", false)},
      {"vorlex /raw, both cores, 1 GiB, 64 KiB", mb1g, vorlex("p1g", false)},
      {"(c) record loop, dat3 to UTF-8", mbDat3, recordLoop},
      {"vorlex dat3 conversion to UTF-8", mbDat3, dat3Stage},
      {"vorlex, bundled sample", 0,
       [&] {
         clean();
         return Run({VORLEX_BINARY, VORLEX_SAMPLE, out}, false);
       }},
  };
  std::map<std::string, Measure> medians;
  std::printf("%-42s %10s %10s %10s\n", "run (median of runs)", "seconds", "MB/s", "peak MiB");
  for (const Config& config : configs) {
    std::vector<Measure> measured;
    for (int i = 0; i < runs; ++i) measured.push_back(config.run());
    const Measure median = Median(measured);
    medians[config.name] = median;
    std::printf("%-42s %10.4f %10.0f %10.1f\n", config.name, median.seconds,
                config.megabytes > 0 ? config.megabytes / median.seconds : 0.0,
                median.peakKiB / 1024.0);
    std::fflush(stdout);
  }
  clean();
  fs::remove(dat3);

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
  std::printf("  (c) / dat3 conversion:    %.1f   (target >= 50)\n",
              ratio("(c) record loop, dat3 to UTF-8", "vorlex dat3 conversion to UTF-8"));
  std::printf("  peak 1 GiB vs 256 MiB:    %.1f vs %.1f MiB\n",
              medians["vorlex /raw, both cores, 1 GiB, 64 KiB"].peakKiB / 1024.0,
              medians["vorlex /raw, both cores, 64 KiB"].peakKiB / 1024.0);
  return 0;
}
