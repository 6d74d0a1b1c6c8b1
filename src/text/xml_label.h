// Makes the XML description's declaration name the character set it is
// written in. The section is UTF-16LE and usually declares encoding="UTF-16";
// after conversion that label is wrong and XML parsers refuse the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlex {

// How many leading bytes of the UTF-16LE section to leave out of the
// conversion: a byte-order mark has no place outside UTF-8, where it would
// turn into "?" in front of the declaration. In UTF-8 it stays (EF BB BF).
size_t XmlSectionSkip(const void* utf16le, size_t size, bool targetIsUtf8);

// What to write instead of the first `consumed` bytes of the converted text;
// the bytes from `consumed` on follow unchanged.
struct XmlLabel {
  std::string head;
  size_t consumed = 0;
};

// Relabels the converted section (bytes in the target set, in which the
// declaration is ASCII) as charsetLabel, an XML encoding name:
// - the first encoding pseudo-attribute of a leading declaration ("<?xml",
//   white space, up to "?>", after a UTF-8 byte-order mark if any) gets the
//   label as its value;
// - outside UTF-8, a declaration without one gets ` encoding="label"` after
//   its version, and text without a declaration gets a declaration in front.
// A declaration that does not end in "?>" or whose pseudo-attributes do not
// read as name="value" is left alone, and so is empty text. Reads no more
// than size bytes.
XmlLabel RelabelXml(const void* converted, size_t size, std::string_view charsetLabel,
                    bool targetIsUtf8);

// The most bytes by which head can be longer than consumed.
size_t XmlLabelGrowth(size_t labelLength);

}  // namespace vorlex
