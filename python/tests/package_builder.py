"""Writes dictionary packages for the tests: a 120-byte header, the XML
section (UTF-16LE), the block directory and zlib-compressed blocks."""

import struct
import zlib

HEADER_SIZE = 120


def word_records(words):
    """The word list part: each text as UTF-16LE after its two length factors."""
    out = bytearray()
    for word in words:
        text = word.encode("utf-16-le")
        out += struct.pack("<II", 1, len(text)) + text
    return bytes(out)


def build(parts, xml="", block_size=0x400, blocks=None):
    """A package holding the four data parts (bytes each) and the XML text.

    blocks, when given, replaces the compressed blocks (a list of bytes).
    Returns (package bytes, offsets of each block in it).
    """
    stream = b"".join(parts)
    if blocks is None:
        blocks = [zlib.compress(stream[at:at + block_size])
                  for at in range(0, len(stream), block_size)]
    xml_bytes = xml.encode("utf-16-le")
    header = bytearray(HEADER_SIZE)
    header[0:4] = b"LXPK"
    directory_offset = HEADER_SIZE + len(xml_bytes)
    fields = {0x1C: len(stream), 0x20: block_size, 0x24: 0, 0x4C: HEADER_SIZE,
              0x50: len(xml_bytes), 0x54: directory_offset}
    for k, part in enumerate(parts):
        fields[0x58 + 8 * k] = len(part)
    for at, value in fields.items():
        struct.pack_into("<I", header, at, value)
    directory = b"".join(struct.pack("<I", len(block)) for block in blocks)
    offsets = []
    data = bytearray()
    at = directory_offset + len(directory)
    for block in blocks:
        offsets.append(at + len(data))
        data += block
    return bytes(header) + xml_bytes + directory + bytes(data), offsets


def write_repeated(path, block, count, block_size=0x10000):
    """Writes a package whose word list (data part 3, the only one) is block,
    a block_size of word records, count times over: a long list in a small
    file, each block compressed once."""
    assert len(block) == block_size
    compressed = zlib.compress(block)
    header = bytearray(HEADER_SIZE)
    header[0:4] = b"LXPK"
    directory_offset = HEADER_SIZE
    fields = {0x1C: block_size * count, 0x20: block_size, 0x24: 0, 0x4C: HEADER_SIZE,
              0x50: 0, 0x54: directory_offset, 0x58 + 8 * 3: block_size * count}
    for at, value in fields.items():
        struct.pack_into("<I", header, at, value)
    with open(path, "wb") as out:
        out.write(header)
        out.write(struct.pack("<I", len(compressed)) * count)
        for _ in range(count):
            out.write(compressed)
