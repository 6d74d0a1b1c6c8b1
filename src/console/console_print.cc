/*
 * Expands a small printf-like format into a fixed buffer and hands the result to the platform in
 * one write. The formatter walks the format once, takes arguments in order and passes each
 * character through a sink that drops what does not fit, so the returned length never exceeds the
 * buffer.
 */
#include "console/console_print.h"

namespace vorlex {
namespace {

class TextSink {
 public:
  explicit TextSink(char (&buffer)[kConsoleBufferSize]) : buffer_(buffer) {}
  void Put(char c) {
    if (length_ < kConsoleBufferSize) buffer_[length_++] = c;
  }
  void PutNumber(uint32_t value, uint32_t base) {
    // Ten places hold the largest value in decimal, 4294967295, and base 16 needs eight; a base
    // below 10 could overrun the array.
    char digits[10];
    int count = 0;
    // Runs at least once, so that 0 is written as "0". The digits come lowest first and are put
    // out in reverse.
    do {
      digits[count++] = "0123456789ABCDEF"[value % base];
      value /= base;
    } while (value != 0);
    while (count > 0) Put(digits[--count]);
  }
  int32_t length() const { return length_; }

 private:
  char (&buffer_)[kConsoleBufferSize];
  int32_t length_ = 0;
};

}  // namespace

int32_t FormatConsoleText(char (&buffer)[kConsoleBufferSize],
                          const char* format,
                          std::initializer_list<uint32_t> arguments) {
  TextSink sink(buffer);
  const uint32_t* next = arguments.begin();
  auto take = [&]() -> uint32_t {
    return next != arguments.end() ? *next++ : 0u;
  };
  for (const char* c = format; *c != '\0'; ++c) {
    // A "%" before any other character, or at the very end, is written as itself. c[1] may be read
    // because c[0] is not the terminating zero.
    if (c[0] != '%' || (c[1] != 'd' && c[1] != 'X' && c[1] != '%')) {
      sink.Put(*c);
      continue;
    }
    ++c;
    if (*c == '%') {
      sink.Put('%');
    } else if (*c == 'X') {
      sink.PutNumber(take(), 16);
    } else {
      const uint32_t value = take();
      // Unsigned subtraction gives the magnitude without signed overflow: 0xFFFFFFFF becomes 1,
      // and 0x80000000 becomes 2147483648, which an int32_t could not hold.
      if ((value & 0x80000000u) != 0) {
        sink.Put('-');
        sink.PutNumber(0u - value, 10);
      } else {
        sink.PutNumber(value, 10);
      }
    }
  }
  return sink.length();
}

int32_t ConsolePrintList(Platform& platform, const char* format,
                         std::initializer_list<uint32_t> arguments) {
  char buffer[kConsoleBufferSize];
  const int32_t length = FormatConsoleText(buffer, format, arguments);
  (void)platform.WriteStandardOutput(buffer, static_cast<size_t>(length));  // nowhere to report it
  return length;
}

}  // namespace vorlex
