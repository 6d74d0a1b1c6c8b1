// What --help shows, and the hint that follows a usage error.
#pragma once

namespace vorlex {

// Longer than the console's format buffer and free of "%": write it as it
// is, not through ConsolePrint. Every option of kOptionSpellings has a line
// of its own here, starting "  -X, --name" or "      --name".
inline constexpr char kHelpText[] =
    "Usage: vorlex [options] PACKAGE [OUTPUT_DIR]\n"
    "       vorlex -d DIR [options] PACKAGE...\n"
    "       vorlex -l|-t [--json] PACKAGE...\n"
    "       vorlex -p PART [-z] PACKAGE\n"
    "       vorlex <dictfile.dic> [output_directory] [/raw]\n"
    "Unpack dictionary packages (.DIC files) into new directories.\n"
    "\n"
    "A package's directory is OUTPUT_DIR, or the package path with its file name\n"
    "less its last extension (sub/en-ru.v1.dic gives sub/en-ru.v1/; the form\n"
    "without options cuts it at the first \".\": sub/en-ru/).\n"
    "\n"
    "PACKAGE \"-\" is standard input (once per run; \"./-\" is a file named \"-\");\n"
    "extracted, it needs OUTPUT_DIR.\n"
    "\n"
    "  -d, --directory=DIR  create each package's directory inside DIR\n"
    "  -e, --charset=NAME   write text in character set NAME, not the locale's;\n"
    "                       it must write ASCII as itself (UTF-8, KOI8-R, ...)\n"
    "      --strict         fail where text has characters that set lacks, rather\n"
    "                       than replace them (by \"?\" or a close letter) and\n"
    "                       count them\n"
    "  -f, --force          extract even if the output directory exists\n"
    "  -l, --list           list the parts of each package\n"
    "  -t, --test           check each package without writing any file\n"
    "      --json           with -l, -t or extraction: report in JSON\n"
    "  -p, --pipe=PART      write one PART of PACKAGE to standard output\n"
    "  -z, --null           with -p words: end each word with a zero byte\n"
    "  -q, --quiet          report errors only\n"
    "      --progress       show progress on standard error even if it is not a\n"
    "                       terminal (extraction and -t; the default on one)\n"
    "      --no-progress    never show progress\n"
    "  -T, --threads=N      inflate with N threads, the main one among them (0 to\n"
    "                       1024; 0, the default: one per processor the process\n"
    "                       may use; VORLEX_THREADS gives N when -T does not)\n"
    "  -r, --raw            keep NAME.da3 as extracted (UTF-16LE word records)\n"
    "      /raw             as the last argument: the same as -r\n"
    "  -h, --help, /?       show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "      --               end the options; later arguments are operands (\"-\"\n"
    "                       is still standard input)\n"
    "\n"
    "PART is one of:\n"
    "  xml                  the XML description, as text\n"
    "  da0, da1, da2, da3   a data part, byte for byte\n"
    "  words                the word list, as text\n"
    "\n"
    "Exit status: 0 success, 1 failure, 2 usage error.\n";

// Printed after the one-line message of a usage error.
inline constexpr char kUsageHint[] = "Try 'vorlex --help' for more information.\n";

}  // namespace vorlex
