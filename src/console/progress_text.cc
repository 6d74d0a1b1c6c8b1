/*
 * Lays out one line of progress from plain figures and returns it with its width in terminal
 * cells; nothing here writes to the terminal. ProgressText builds the figures after the name,
 * dropping pieces until they fit, and gives the room left to ShortenedName. The width it returns
 * is what RedrawnLine and ClearedLine need later to blank out the old line. Names are measured in
 * cells rather than bytes, because the two differ outside ASCII.
 */
#include "console/progress_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vorlex {
namespace {

constexpr size_t kBarCells = 20;
constexpr size_t kNarrowBarCells = 10;
// Wide enough to tell one package from another.
constexpr size_t kFewestNameCells = 12;

std::string Bar(uint64_t done, uint64_t total, size_t cells) {
  // done must not exceed total, or the count of dots below would wrap round; ProgressText clamps
  // it first. The division rounds down, so the bar fills only at the end: 25 of 100 in 20 cells
  // gives 5.
  const size_t filled = total == 0 ? cells : static_cast<size_t>(done * cells / total);
  return "[" + std::string(filled, '#') + std::string(cells - filled, '.') + "]";
}

// Cells of text made of ASCII alone.
size_t AsciiCells(const std::string& text) { return text.size(); }

}  // namespace

std::string RateText(std::optional<uint64_t> bytesPerSecond) {
  if (!bytesPerSecond) return "--.- MiB/s";
  if (*bytesPerSecond < 1024) return std::to_string(*bytesPerSecond) + " B/s";
  static constexpr const char* kUnits[] = {"KiB/s", "MiB/s", "GiB/s", "TiB/s"};
  // In tenths, rounded, so that 1023.96 KiB/s shows as 1.0 MiB/s.
  double value = static_cast<double>(*bytesPerSecond) / 1024;
  size_t unit = 0;
  // From 1023.95 on, one decimal would round to "1024.0", so the next unit is taken. The second
  // test keeps the index inside kUnits; past the last unit the number just grows.
  while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string TimeLeftText(std::optional<uint64_t> seconds) {
  // The limit keeps the hours to two digits: 359,999 seconds still shows as "ETA 99:59:59".
  if (!seconds || *seconds >= 100 * 3600) return "ETA --:--";
  const uint64_t hours = *seconds / 3600, minutes = *seconds / 60 % 60, rest = *seconds % 60;
  char text[32];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "ETA %u:%02u:%02u", static_cast<unsigned>(hours),
                  static_cast<unsigned>(minutes), static_cast<unsigned>(rest));
  } else {
    std::snprintf(text, sizeof text, "ETA %u:%02u", static_cast<unsigned>(minutes),
                  static_cast<unsigned>(rest));
  }
  return text;
}

DrawnLine ShortenedName(const ShownCharacters& name, size_t cells, std::string_view cut) {
  const std::vector<TerminalCharacter>& characters = name.characters;
  size_t total = 0;
  for (const TerminalCharacter& c : characters) total += c.cells;
  if (total <= cells) return {name.text, total};
  // Cut is ASCII or UTF-8 of characters of one cell ("…"): its lead bytes.
  const auto cutCells = static_cast<size_t>(std::count_if(
      cut.begin(), cut.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  const size_t keep = cells > cutCells ? cells - cutCells : 0;
  // The end first, then the start in what is left of the room.
  size_t tailFrom = characters.size(), tailBytes = 0, tailCells = 0;
  // The tail gets the odd cell: 10 cells with a cut of "..." leave 7, up to 4 for the end and the
  // rest for the start. A cell the tail cannot use, before a character two cells wide, passes to
  // the head.
  const size_t tailRoom = keep - keep / 2;
  while (tailFrom > 0 && tailCells + characters[tailFrom - 1].cells <= tailRoom) {
    --tailFrom;
    tailCells += characters[tailFrom].cells;
    tailBytes += characters[tailFrom].bytes;
  }
  // A mark left at the tail's start would join the cut.
  while (tailFrom < characters.size() && characters[tailFrom].cells == 0) {
    tailBytes -= characters[tailFrom++].bytes;
  }
  size_t headCount = 0, headBytes = 0, headCells = 0;
  // Stopping at tailFrom keeps the two pieces from overlapping. Marks of no width still pass the
  // test when the room is used up, so they follow their base.
  while (headCount < tailFrom && headCells + characters[headCount].cells <= keep - tailCells) {
    headCells += characters[headCount].cells;
    headBytes += characters[headCount++].bytes;
  }
  // keep is 0 here, so the tail is empty too: with room for 2 cells and a cut of "..." no name is
  // drawn at all.
  if (cells < cutCells) return {name.text.substr(name.text.size() - tailBytes), tailCells};
  return {name.text.substr(0, headBytes) + std::string(cut) +
              name.text.substr(name.text.size() - tailBytes),
          headCells + cutCells + tailCells};
}

DrawnLine ProgressText(const ProgressFigures& figures) {
  // Without the clamp, done past total would show over 100 percent and make the subtraction for
  // the time left wrap round.
  const uint64_t done = std::min(figures.done, figures.total);
  const unsigned percent =
      figures.total == 0 ? 100u : static_cast<unsigned>(done * 100 / figures.total);
  std::optional<uint64_t> secondsLeft;
  if (figures.total == 0 || done == figures.total) {
    secondsLeft = 0;
  } else if (figures.bytesPerSecond && *figures.bytesPerSecond > 0) {
    // Rounded up, so that 0:00 is not shown while bytes remain: 1,000 bytes at 300 a second give
    // 1,299 / 300 = 4 seconds. An unknown or zero rate leaves the time unknown.
    secondsLeft = (figures.total - done + *figures.bytesPerSecond - 1) / *figures.bytesPerSecond;
  }
  char percentText[8];
  std::snprintf(percentText, sizeof percentText, "%3u%%", percent);
  const std::string head = figures.count > 1 ? std::to_string(figures.position) + "/" +
                                                   std::to_string(figures.count) + " "
                                             : std::string();
  // The max keeps a width of 0 from wrapping round to a huge one.
  const size_t usable = std::max<size_t>(figures.columns, 1) - 1;
  static const ShownCharacters kNoName;
  const ShownCharacters& shown = figures.name != nullptr ? *figures.name : kNoName;
  size_t nameCells = 0;
  for (const TerminalCharacter& c : shown.characters) nameCells += c.cells;
  // A short name asks only for its own width, so it does not push out figures that would fit
  // beside it.
  const size_t fewest = std::min(nameCells, kFewestNameCells);
  // What fits in turn: the whole line, a narrower bar, then without the
  // rate, the time left and the bar.
  size_t barCells = kBarCells;
  bool rate = true, timeLeft = true;
  std::string tail;
  // The cuts add up from step to step, and step 4 ends the loop whether or not the line fits. At
  // 60 columns, "12.3 MiB/s" and "ETA 0:12" with the full bar take 50 of 59 cells; the 9 left are
  // too few for a long name, so step 1 narrows the bar and leaves 19.
  for (int step = 0;; ++step) {
    if (step == 1) barCells = kNarrowBarCells;
    if (step == 2) rate = false;
    if (step == 3) timeLeft = false;
    if (step == 4) barCells = 0;
    tail = (barCells > 0 ? " " + Bar(done, figures.total, barCells) : std::string()) + " " +
           percentText + (rate ? "  " + RateText(figures.bytesPerSecond) : std::string()) +
           (timeLeft ? "  " + TimeLeftText(secondsLeft) : std::string());
    const size_t used = AsciiCells(head) + AsciiCells(tail);
    if (step == 4 || (used <= usable && usable - used >= fewest)) break;
  }
  const size_t used = AsciiCells(head) + AsciiCells(tail);
  if (used > usable) {
    // Too narrow for any name: the figures alone, cut to the width.
    const std::string text = (head + tail.substr(1)).substr(0, usable);
    return {text, text.size()};
  }
  const DrawnLine name = ShortenedName(shown, usable - used, figures.cut);
  return {head + name.text + tail, used + name.cells};
}

std::string RedrawnLine(const DrawnLine& line, size_t previousCells) {
  // The comparison guards the unsigned subtraction: 64 cells drawn over 70 get six blanks, while a
  // longer line gets none.
  return "\r" + line.text +
         std::string(previousCells > line.cells ? previousCells - line.cells : 0, ' ');
}

std::string ClearedLine(size_t cells) { return "\r" + std::string(cells, ' ') + "\r"; }

}  // namespace vorlex
