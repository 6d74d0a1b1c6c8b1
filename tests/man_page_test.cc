// The manual page: groff reads it without a warning, and it describes every
// option the parser knows and every JSON member the tool writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <set>

#include "cli/options.h"
#include "failure/failure_table.h"
#include "example_package.h"
#include "memory_run.h"
#include "option_synopsis.h"

namespace vorlex {
namespace {

std::string ReadPage() {
  std::ifstream file(VORLEX_MAN_PAGE, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The page's text as a reader sees it: "\-" as "-", font changes ("\fB",
// "\fR", ...) and the no-hyphenation mark "\%" gone.
std::string Unescaped(std::string_view line) {
  std::string plain;
  for (size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '\\' && at + 1 < line.size()) {
      const char next = line[at + 1];
      if (next == '-') {
        plain += '-';
        ++at;
        continue;
      }
      if (next == '%' || next == '&') {
        ++at;
        continue;
      }
      if (next == 'f' && at + 2 < line.size()) {
        at += 2;
        continue;
      }
    }
    plain += line[at];
  }
  return plain;
}

// The tags of the page's tagged paragraphs (the line after each ".TP"),
// unescaped.
std::vector<std::string> Tags(const std::string& page) {
  std::vector<std::string> tags;
  std::istringstream lines(page);
  bool tagNext = false;
  for (std::string line; std::getline(lines, line);) {
    if (tagNext) tags.push_back(Unescaped(line));
    tagNext = line == ".TP";
  }
  return tags;
}

// A tag that is start, or start followed by a blank or a comma, so that
// "--json" is not found in "--jsonx".
bool HasTagStarting(const std::vector<std::string>& tags, const std::string& start) {
  for (const std::string& tag : tags) {
    if (tag == start || tag.starts_with(start + " ") || tag.starts_with(start + ",")) {
      return true;
    }
  }
  return false;
}

struct CommandOutput {
  std::string text;  // standard output and standard error
  int status = -1;
};

CommandOutput RunShell(const std::string& command) {
  CommandOutput output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.text.append(buffer, got);
  }
  const int status = pclose(pipe);
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

TEST(ManPage, RendersWithoutWarnings) {
  // -ww turns on every warning; -z formats without writing the result.
  const CommandOutput groff =
      RunShell(std::string("groff -ww -z -man '") + VORLEX_MAN_PAGE + "'");
  EXPECT_EQ(groff.status, 0) << "is groff installed?\n" << groff.text;
  EXPECT_EQ(groff.text, "");
}

TEST(ManPage, HasATagForEveryOption) {
  const std::vector<std::string> tags = Tags(ReadPage());
  ASSERT_FALSE(tags.empty());
  for (const OptionSpelling& option : kOptionSpellings) {
    const std::string start = testing::OptionSynopsis(option);
    SCOPED_TRACE(start);
    EXPECT_TRUE(HasTagStarting(tags, start));
  }
  EXPECT_TRUE(HasTagStarting(tags, "-h, --help, " + std::string(kHelpSwitch)));
  EXPECT_TRUE(HasTagStarting(tags, kTrailingRawSwitch));
  EXPECT_TRUE(HasTagStarting(tags, kEndOfOptions));
}

TEST(ManPage, NamesEveryPipePartUnderThePipeOption) {
  const std::string page = Unescaped(ReadPage());
  const size_t from = page.find("-p, --pipe=");
  ASSERT_NE(from, std::string::npos);
  const size_t to = page.find("-q, --quiet", from);
  ASSERT_NE(to, std::string::npos);
  const std::string entry = page.substr(from, to - from);
  for (const PipeItemName& item : kPipeItemNames) {
    SCOPED_TRACE(item.name);
    bool found = false;
    for (size_t at = entry.find(item.name); at != std::string::npos && !found;
         at = entry.find(item.name, at + 1)) {
      const size_t end = at + item.name.size();
      found = !std::isalnum(static_cast<unsigned char>(entry[at - 1])) &&
              (end == entry.size() || !std::isalnum(static_cast<unsigned char>(entry[end])));
    }
    EXPECT_TRUE(found);
  }
}

TEST(ManPage, ShowsTheProjectVersion) {
  const std::string page = ReadPage();
  const size_t header = page.find("\n.TH ");
  ASSERT_NE(header, std::string::npos);
  const std::string line = page.substr(header + 1, page.find('\n', header + 1) - header - 1);
  EXPECT_NE(line.find("\"vorlex " VORLEX_PROJECT_VERSION "\""), std::string::npos) << line;
}

// The members' names in every object of each JSON line of output.
void CollectMembers(const nlohmann::json& value, std::set<std::string>& names) {
  if (value.is_object()) {
    for (const auto& [name, member] : value.items()) {
      names.insert(name);
      CollectMembers(member, names);
    }
  } else if (value.is_array()) {
    for (const auto& item : value) CollectMembers(item, names);
  }
}

// The JSON section names each member of what -l, -t and extraction write,
// failures and a damaged block's place included, and each failure kind.
TEST(ManPage, DescribesEveryJsonMember) {
  const std::string page = Unescaped(ReadPage());
  const size_t from = page.find("\n.SH JSON\n");
  ASSERT_NE(from, std::string::npos);
  const std::string section = page.substr(from, page.find("\n.SH ", from + 1) - from);
  const auto named = [&](const std::string& word) {
    for (size_t at = section.find(word); at != std::string::npos;
         at = section.find(word, at + 1)) {
      const auto part = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
      };
      const size_t end = at + word.size();
      if (!part(section[at - 1]) && (end == section.size() || !part(section[end]))) return true;
    }
    return false;
  };
  testing::Bytes damaged = testing::MakeExamplePackage().built.bytes;
  damaged[testing::MakeExamplePackage().built.blockOffsets[2] + 3] ^= 0x55;
  std::set<std::string> names;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-l", "--json", "a.dic", "missing.dic"},
        {"-t", "--json", "a.dic", "bad.dic"},
        {"--json", "-d", "out", "a.dic", "bad.dic"},
        {"--json", "a.dic", "bad.dic"}}) {
    testing::MemoryPlatform platform;
    platform.AddFile("a.dic", testing::MakeExamplePackage().built.bytes);
    platform.AddFile("bad.dic", damaged);
    (void)testing::RunInMemory(platform, arguments);
    std::istringstream lines(platform.Output());
    for (std::string line; std::getline(lines, line);) {
      CollectMembers(nlohmann::json::parse(line), names);
    }
  }
  for (const char* member : {"path", "kind", "errno", "block", "damaged", "files", "size"}) {
    EXPECT_TRUE(names.contains(member)) << member;
  }
  for (const std::string& name : names) EXPECT_TRUE(named(name)) << name;
  // Only the library reads a package from its caller or refuses what its
  // caller asks for (the kinds after kInterrupted).
  for (int kind = static_cast<int>(Failure::kOpenPackage);
       kind <= static_cast<int>(Failure::kInterrupted); ++kind) {
    if (static_cast<Failure>(kind) == Failure::kReadPackageSource) continue;
    EXPECT_TRUE(named(FailureName(static_cast<Failure>(kind)))) << kind;
  }
}

}  // namespace
}  // namespace vorlex
