#include "text/code_page_label.h"

namespace vorlex {

std::string CodePageLabel(unsigned codePage) {
  switch (codePage) {
    case 65001: return "UTF-8";
    case 20127: return "US-ASCII";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 20932:
    case 51932: return "EUC-JP";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    case 28603: return "ISO-8859-13";
    case 28605: return "ISO-8859-15";
    default: break;
  }
  if (codePage >= 28591 && codePage <= 28599) {
    return "ISO-8859-" + std::to_string(codePage - 28590);
  }
  return "windows-" + std::to_string(codePage);
}

}  // namespace vorlex
