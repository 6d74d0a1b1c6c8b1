"""The Python module against the vorlex tool, on packages written here."""

import gc
import io
import ast
import errno
import json
import os
import pathlib
import resource
import subprocess
import sys
import threading
import time
import warnings
import xml.dom.minidom
import zlib

import pytest

import vorlex
from package_builder import build, word_records, write_repeated

TOOL = os.environ["VORLEX_BINARY"]

WORDS = ["abeille", "bee", "école", "forêt", "вода (ru)", "日本語", "𝄞 clef",
         "line\nbreak", "e\u0301"] * 50
XML = ('<?xml version="1.0" encoding="UTF-16"?>\n'
       '<dictionary name="Caf&#233; &amp; Co" from="fr" to="ru">\n'
       '  <title>Petit dictionnaire — словарь</title>\n</dictionary>\n')
PARTS = [bytes(range(256)) * 5, b"notes\n", b"", word_records(WORDS)]


def tool(*arguments):
    return subprocess.run([TOOL, *arguments], capture_output=True, check=False,
                          env={**os.environ, "LC_ALL": "C.UTF-8"})


@pytest.fixture
def package_path(tmp_path):
    path = tmp_path / "words.dic"
    path.write_bytes(build(PARTS, XML)[0])
    return path


@pytest.fixture
def tool_words(package_path):
    """The words as `vorlex -z -p words` lists them: converted as the tool
    converts text, so "e" and a combining acute accent come out as one
    character."""
    listed = tool("-z", "-p", "words", str(package_path)).stdout.decode().split("\0")[:-1]
    assert len(listed) == len(WORDS) and "é" in listed
    return listed


def test_reads_what_the_tool_reads(package_path, tool_words, tmp_path):
    with vorlex.open(str(package_path)) as package:
        listed = json.loads(tool("-l", "--json", str(package_path)).stdout)
        assert package.info == listed
        assert package.info["name"] == "Café & Co"

        text = package.xml()
        assert text.encode("utf-8") == tool("-p", "xml", str(package_path)).stdout
        assert xml.dom.minidom.parseString(text.encode("utf-8")).documentElement.tagName == \
            "dictionary"

        assert list(package.words()) == tool_words
        for k in range(4):
            assert package.part(k) == PARTS[k]
            name = package.info["parts"][k]["name"]
            assert package.part(name) == tool("-p", name, str(package_path)).stdout
        assert package.test() is None

        made = package.extract(tmp_path / "mine" / "deeper")
        assert made == str(tmp_path / "mine" / "deeper" / "words")
        assert tool("-q", "-d", str(tmp_path / "theirs"), str(package_path)).returncode == 0
        for suffix in ("xml", "da0", "da1", "da2", "da3"):
            mine = (tmp_path / "mine" / "deeper" / "words" / ("words." + suffix)).read_bytes()
            theirs = (tmp_path / "theirs" / "words" / ("words." + suffix)).read_bytes()
            assert mine == theirs, suffix


class Unseekable(io.RawIOBase):
    """A pipe's reader: no name, no seeking, short reads."""

    def __init__(self, data):
        self._data = data

    def readable(self):
        return True

    def read(self, count=-1):
        piece, self._data = self._data[:min(count, 1000)], self._data[min(count, 1000):]
        return piece


@pytest.mark.parametrize("source, name", [
    (lambda path: str(path), "words.dic"),
    (lambda path: pathlib.Path(path), "words.dic"),
    (lambda path: path.read_bytes(), "package.dic"),
    (lambda path: bytearray(path.read_bytes()), "package.dic"),
    (lambda path: memoryview(path.read_bytes()), "package.dic"),
    (lambda path: open(path, "rb"), "words.dic"),
    (lambda path: io.BytesIO(path.read_bytes()), "package.dic"),
    (lambda path: Unseekable(path.read_bytes()), "package.dic"),
])
def test_opens_every_kind_of_source(package_path, tool_words, source, name):
    opened = source(package_path)
    with vorlex.open(opened) as package:
        assert os.path.basename(package.info["package"]) == name
        assert list(package.words()) == tool_words
        assert package.part(0) == PARTS[0]
    if hasattr(opened, "close"):
        opened.close()


@pytest.mark.parametrize("kind", [bytes, bytearray, lambda data: memoryview(bytearray(data))])
def test_bytes_are_read_in_place(package_path, tool_words, tmp_path, monkeypatch, kind):
    # No temporary file can be made: bytes need none.
    monkeypatch.setenv("TMPDIR", str(tmp_path / "nonexistent"))
    data = kind(package_path.read_bytes())
    package = vorlex.open(data)
    del data  # the package holds the bytes it reads
    gc.collect()
    assert list(package.words()) == tool_words
    assert package.part(0) == PARTS[0]
    assert package.test() is None
    package.close()


def test_a_bytearray_stays_as_it_is_while_read(package_path, tool_words):
    data = bytearray(package_path.read_bytes())
    package = vorlex.open(data)
    with pytest.raises(BufferError):
        data.extend(b"more")
    words = package.words()
    package.close()
    # The iterator still reads the bytes, which stay held until it ends.
    with pytest.raises(BufferError):
        data.clear()
    assert list(words) == tool_words
    del words
    gc.collect()
    data.clear()


def test_a_path_of_dash_is_a_file_of_that_name(package_path, tool_words, monkeypatch):
    # Only the command line reads standard input for "-".
    (package_path.parent / "-").write_bytes(package_path.read_bytes())
    monkeypatch.chdir(package_path.parent)
    with vorlex.open("-") as package:
        assert list(package.words()) == tool_words


def test_a_word_may_hold_u0000(tmp_path):
    # A zero byte inside a word is part of it.
    words = ["before", "in\0side", "after"] * 3
    path = tmp_path / "zero.dic"
    path.write_bytes(build([b"", b"", b"", word_records(words)])[0])
    with vorlex.open(path) as package:
        assert list(package.words()) == words
    assert tool("-p", "words", str(path)).stdout.decode().split("\n")[:-1] == words


def test_bytes_are_named_as_asked(package_path, tool_words, tmp_path):
    with vorlex.open(package_path.read_bytes(), name="lexicon.dic") as package:
        assert package.info["package"] == "lexicon.dic"
        assert package.extract(tmp_path) == str(tmp_path / "lexicon")
        assert (tmp_path / "lexicon" / "lexicon.da3").read_bytes() == \
            "".join(tool_words).encode("utf-8")
    # Only the last extension goes, as the tool's options form drops it.
    with vorlex.open(package_path.read_bytes(), name="en-ru.v1.dic") as package:
        assert package.extract(tmp_path) == str(tmp_path / "en-ru.v1")


def damaged_word_list(words, damaged, before=b""):
    """A package of words whose block damaged (counted from 0, 0x400 bytes
    each; None for none) is not zlib data, before the word list a data part
    of before's bytes; returns it and the words wholly in the blocks before."""
    parts = [before, b"", b"", word_records(words)]
    stream = b"".join(parts)
    blocks = [zlib.compress(stream[at:at + 0x400]) for at in range(0, len(stream), 0x400)]
    if damaged is None:
        return build(parts, blocks=blocks)[0], words
    blocks[damaged] = b"\x78\x9c not deflate data"
    whole, end = [], len(before)
    for word in words:
        end += 8 + 2 * len(word)
        if end > 0x400 * damaged:
            break
        whole.append(word)
    return build(parts, blocks=blocks)[0], whole


def damaged_in_word_list():
    """A package whose last block is damaged, and the words before it."""
    words = ["w%04d" % i for i in range(400)]
    return damaged_word_list(words, (18 * len(words) - 1) // 0x400)


def directory_as_package(tmp_path):
    return vorlex.open(tmp_path)


def fifo_as_package(tmp_path):
    os.mkfifo(tmp_path / "fifo")
    return vorlex.open(tmp_path / "fifo")


def extract_into_a_file(tmp_path):
    (tmp_path / "file").write_bytes(b"")
    return vorlex.open(build(PARTS)[0]).extract(tmp_path / "file" / "below")


def extract_over_a_directory(tmp_path):
    (tmp_path / "package" / "package.xml" / "inside").mkdir(parents=True)
    return vorlex.open(build(PARTS, XML)[0]).extract(tmp_path, force=True)


def extract_twice(tmp_path):
    with vorlex.open(build(PARTS)[0]) as package:
        package.extract(tmp_path)
        package.extract(tmp_path)


def open_below_a_file(tmp_path):
    (tmp_path / "file").write_bytes(b"")
    return vorlex.open(tmp_path / "file" / "words.dic")


def check_damaged(tmp_path):
    data, _ = damaged_in_word_list()
    (tmp_path / "damaged.dic").write_bytes(data)
    return vorlex.open(tmp_path / "damaged.dic").test()


# Each group of failure, what it raises: the class (also a vorlex.Error),
# the kind, errno and the file it names (relative to tmp_path) for the
# system's failures, the part and block for a bad package.
FAILURES = {
    "missing file": (lambda tmp: vorlex.open(tmp / "missing.dic"),
                     FileNotFoundError, "open_package", errno.ENOENT, "missing.dic"),
    "directory as package": (directory_as_package,
                             IsADirectoryError, "open_package", errno.EISDIR, ""),
    "path through a file": (open_below_a_file, NotADirectoryError, "open_package", errno.ENOTDIR,
                            "file/words.dic"),
    "fifo as package": (fifo_as_package, OSError, "package_not_seekable", errno.ESPIPE, "fifo"),
    "empty": (lambda tmp: vorlex.open(b""), vorlex.BadPackage, "read_head", None, None),
    "garbage": (lambda tmp: vorlex.open(b"MZ" + bytes(200)),
                vorlex.BadPackage, "unknown_format", None, None),
    "truncated": (lambda tmp: vorlex.open(build(PARTS, XML)[0][:-10]).info,
                  vorlex.BadPackage, "truncated_package", None, None),
    "damaged block": (check_damaged, vorlex.BadPackage, "decompress_block", "da3", 7),
    "output under a file": (extract_into_a_file,
                            NotADirectoryError, "not_a_directory", errno.ENOTDIR, "file"),
    "output name too long": (lambda tmp: vorlex.open(build(PARTS)[0]).extract(tmp / ("x" * 300)),
                             OSError, "create_directory", errno.ENAMETOOLONG, "x" * 300),
    "output file is a directory": (extract_over_a_directory, IsADirectoryError,
                                   "create_xml_file", errno.EISDIR, "package/package.xml"),
    "output exists": (extract_twice,
                      FileExistsError, "directory_exists", errno.EEXIST, "package"),
}


@pytest.mark.parametrize("failure", FAILURES)
def test_failures_raise_what_python_catches(tmp_path, failure):
    call, kind_of_error, kind, first, second = FAILURES[failure]
    with pytest.raises(kind_of_error) as raised:
        call(tmp_path)
    error = raised.value
    assert isinstance(error, vorlex.Error) and isinstance(error, vorlex.PackageError)
    assert error.kind == kind
    if issubclass(kind_of_error, OSError):
        assert type(error) is not OSError  # the mixed class, not the builtin
        assert (error.errno, error.strerror) == (first, os.strerror(first))
        assert error.filename == str(tmp_path / second)
        assert error.code in (0, first)
        assert str(error).startswith(error.filename + ": ")
        assert error.message in str(error)
    else:
        assert not isinstance(error, OSError)
        assert (error.part, error.block) == (first, second)
        assert str(error) == error.message


def test_not_a_package_is_told_alike():
    # Too short for a header or the wrong header: both are no package.
    for content in [b"", b"LX", b"MZ" + bytes(200)]:
        with pytest.raises(vorlex.BadPackage, match="^Not a dictionary package$"):
            vorlex.open(content)


def test_failures_carry_the_tools_kind_message_and_code(tmp_path):
    missing = tmp_path / "missing.dic"
    with pytest.raises(vorlex.PackageError) as raised:
        vorlex.open(missing)
    assert (raised.value.kind, raised.value.code) == ("open_package", 2)
    assert raised.value.message == "Cannot open source file (No such file or directory)"

    whole = build(PARTS, XML)[0]
    truncated = tmp_path / "cut.dic"
    truncated.write_bytes(whole[:-10])
    with vorlex.open(truncated) as package:
        with pytest.raises(vorlex.PackageError) as raised:
            package.info
        assert raised.value.kind == "truncated_package"
        listed = json.loads(tool("-l", "--json", str(truncated)).stdout)
        assert listed["error"] == raised.value.message


def test_a_damaged_block_raises_after_the_words_before_it(tmp_path):
    data, whole = damaged_in_word_list()
    path = tmp_path / "damaged.dic"
    path.write_bytes(data)
    got = []
    with vorlex.open(path) as package:
        with pytest.raises(vorlex.BadPackage) as raised:
            for word in package.words():
                got.append(word)
        assert raised.value.kind == "decompress_block"
        assert got[:len(whole)] == whole
        # The check names the same block, then counts the damaged ones.
        first, count = tool("-t", str(path)).stderr.decode().splitlines()
        assert first == "vorlex: %s: %s" % (path, raised.value.message)
        assert raised.value.message.startswith("block ")
        assert count.startswith("vorlex: %s: 1 of " % path)
        listed = json.loads(tool("-t", "--json", str(path)).stdout)
        assert (raised.value.part, raised.value.block) == (listed["part"], listed["block"])
        with pytest.raises(vorlex.BadPackage) as tested:
            package.test()
        assert tested.value.kind == "decompress_block"


# Words are handed over in batches of 4096 words or 32 KiB: damage met where
# a batch ends must still raise, after exactly the words before it. Each
# row: the words, the damaged block, the bytes of data part da0 before them.
BATCH_EDGES = {
    # No word at all, then the failure: an empty first batch.
    "first block": (["w%05d" % i for i in range(5000)], 0, b""),
    # 4096 six-letter words are 80 whole blocks: one full batch, by count.
    "after a batch of words": (["w%05d" % i for i in range(5000)], 80, b""),
    # 2048 words of 16 letters are 32 KiB of text and 80 blocks: by bytes.
    "after a batch of bytes": (["w%015d" % i for i in range(3000)], 80, b""),
    # The batch is full; the next word begins in a whole block and ends in
    # the damaged one.
    "a word across the edge": (["w%05d" % i for i in range(5000)], 81, bytes(0x400 - 10)),
    "last block": (["w%04d" % i for i in range(400)], 7, b""),
    # Whole lists that end with a full batch: the empty batch after it is
    # their end, which raises nothing.
    "no damage, one batch of words": (["w%05d" % i for i in range(4096)], None, b""),
    "no damage, one batch of bytes": (["w%015d" % i for i in range(2048)], None, b""),
}


@pytest.mark.parametrize("edge", BATCH_EDGES)
def test_damage_at_a_batch_edge_is_raised(tmp_path, edge):
    words, damaged, before = BATCH_EDGES[edge]
    data, whole = damaged_word_list(words, damaged, before)
    got = []
    with vorlex.open(data) as package:
        try:
            for word in package.words():
                got.append(word)
        except vorlex.BadPackage as raised:
            assert (raised.kind, raised.part, raised.block) == \
                ("decompress_block", "da3", damaged)
        else:
            assert damaged is None, "the words ended with no error"
    assert got == whole


def test_charsets(package_path):
    with vorlex.open(package_path) as package:
        in_1251 = package.xml_bytes("windows-1251")
        assert in_1251 == tool("-e", "windows-1251", "-p", "xml", str(package_path)).stdout
        assert in_1251.decode("cp1251").startswith(
            '<?xml version="1.0" encoding="windows-1251"?>')
        assert package.xml_bytes() == package.xml().encode("utf-8")
        for charset, raised_class, kind in [
                ("no-such-set", LookupError, "unknown_charset"),
                ("base64", LookupError, "unknown_charset"),  # a codec, but no set
                ("UTF-16", ValueError, "charset_not_ascii"),
                ("utf_16_be", ValueError, "charset_not_ascii")]:
            for call in (lambda: package.xml_bytes(charset),
                         lambda: package.extract(package_path.parent / "out", charset=charset)):
                with pytest.raises(raised_class) as raised:
                    call()
                assert isinstance(raised.value, vorlex.Error)
                assert raised.value.kind == kind
                assert repr(charset) in raised.value.message
        assert not (package_path.parent / "out").exists()


# Python's codec names, each with text the set holds whole, and the name
# iconv gives the same bytes for.
CODEC_NAMES = [
    ("utf_8", "вода 日本 𝄞", "UTF-8"),
    ("U8", "вода 日本 𝄞", "UTF-8"),
    ("latin_1", "forêt été", "ISO-8859-1"),
    ("l1", "forêt été", "ISO-8859-1"),
    ("koi8_r", "вода и лес", "KOI8-R"),
    ("cp1251", "вода и лес", "windows-1251"),
    ("euc_jp", "日本語の辞書", "EUC-JP"),
    ("shift_jis", "日本語の辞書", "Shift_JIS"),
    ("sjis", "日本語の辞書", "Shift_JIS"),
    ("iso8859_5", "вода", "ISO-8859-5"),
    ("cp437", "café", "IBM437"),
    ("mac_roman", "café", "MACINTOSH"),
    ("gb18030", "汉字 𝄞", "GB18030"),
]


@pytest.mark.parametrize("codec, text, iconv_name", CODEC_NAMES)
def test_python_codec_names_are_taken(tmp_path, codec, text, iconv_name):
    body = "<d>%s</d>" % text
    path = tmp_path / "words.dic"
    path.write_bytes(build([b"", b"", b"", word_records([text])], body)[0])
    expected = tool("-e", iconv_name, "-p", "xml", str(path)).stdout
    with vorlex.open(path) as package:
        with warnings.catch_warnings():
            warnings.simplefilter("error")  # the set holds every character
            got = package.xml_bytes(codec)
            made = pathlib.Path(package.extract(tmp_path / "out", charset=codec))
    assert got == expected
    assert got.endswith(body.encode(codec))
    assert (made / "words.xml").read_bytes() == got
    assert (made / "words.da3").read_bytes() == text.encode(codec)


def test_counts_what_a_charset_lacks(tmp_path):
    path = tmp_path / "lossy.dic"
    path.write_bytes(build([b"", b"", b"", word_records(["вода", "日本", "été", "abc"])],
                           "<d>日本</d>")[0])
    tested = json.loads(tool("-e", "windows-1251", "-t", "--json", str(path)).stdout)
    counted = (tested["words"], tested["words_lost"], tested["word_characters_lost"],
               tested["xml_characters_lost"])
    assert counted == (4, 2, 4, 2)
    with vorlex.open(path) as package:
        with pytest.warns(vorlex.LostCharactersWarning) as caught:
            text = package.xml_bytes("windows-1251")
        assert text == tool("-e", "windows-1251", "-p", "xml", str(path)).stdout
        lost = caught[0].message
        assert (lost.words, lost.words_lost, lost.xml_characters_lost) == (0, 0, 2)
        assert "2 characters of the XML description lost" in str(lost)

        with pytest.warns(vorlex.LostCharactersWarning) as caught:
            made = package.extract(tmp_path / "out", charset="windows-1251")
        lost = caught[0].message
        assert (lost.words, lost.words_lost, lost.word_characters_lost,
                lost.xml_characters_lost) == counted
        assert (pathlib.Path(made) / "lossy.da3").read_bytes().decode("cp1251") == \
            "вода??eteabc"

        for call, kind in [(lambda: package.xml_bytes("windows-1251", strict=True),
                            "xml_characters_lost"),
                           (lambda: package.extract(tmp_path / "strict", charset="windows-1251",
                                                    strict=True), "xml_characters_lost")]:
            with pytest.raises(vorlex.CharactersLost) as raised:
                call()
            assert isinstance(raised.value, ValueError)
            assert raised.value.kind == kind
        assert list((tmp_path / "strict" / "lossy").iterdir()) == []

        with warnings.catch_warnings():
            warnings.simplefilter("error")
            package.xml()
            package.xml_bytes("utf_8", strict=True)
            package.extract(tmp_path / "utf8")


def test_extract_refuses_what_the_tool_refuses(package_path, tool_words, tmp_path):
    with vorlex.open(package_path) as package:
        made = package.extract(tmp_path, raw=True)
        assert (pathlib.Path(made) / "words.da3").read_bytes() == PARTS[3]
        with pytest.raises(FileExistsError) as raised:
            package.extract(tmp_path)
        assert raised.value.kind == "directory_exists"
        assert raised.value.message.startswith(made + ": ")
        assert raised.value.filename == made
        assert package.extract(tmp_path, force=True) == made
        assert (pathlib.Path(made) / "words.da3").read_bytes() == "".join(tool_words).encode()


# Calls with arguments of the wrong type or value, and the exception and
# words Python's own functions would use.
BAD_ARGUMENTS = [
    (lambda p, d: vorlex.open(42), TypeError,
     "open() argument 'source' must be a path, bytes or a binary file, not int"),
    (lambda p, d: vorlex.open(d, name=b"x.dic"), TypeError,
     "open() argument 'name' must be str or None, not bytes"),
    (lambda p, d: vorlex.open(p).part("da4"), ValueError, "no data part 'da4'"),
    (lambda p, d: vorlex.open(p).part("DA0"), ValueError, "no data part 'DA0'"),
    (lambda p, d: vorlex.open(p).part(4), ValueError, "no data part 4"),
    (lambda p, d: vorlex.open(p).part(-1), ValueError, "no data part -1"),
    (lambda p, d: vorlex.open(p).part(1.0), TypeError,
     "part() argument 'part' must be str or int, not float"),
    (lambda p, d: vorlex.open(p).part(True), TypeError,
     "part() argument 'part' must be str or int, not bool"),
    (lambda p, d: vorlex.open(p).part(None), TypeError,
     "part() argument 'part' must be str or int, not NoneType"),
    (lambda p, d: vorlex.open(p).xml_bytes(1251), TypeError,
     "xml_bytes() argument 'charset' must be str, not int"),
    (lambda p, d: vorlex.open(p).xml_bytes("UTF-8", strict="yes"), TypeError,
     "xml_bytes() argument 'strict' must be bool, not str"),
    (lambda p, d: vorlex.open(p).extract(42), TypeError,
     "extract() argument 'directory' must be str or os.PathLike, not int"),
    (lambda p, d: vorlex.open(p).extract(p.parent, raw=None), TypeError,
     "extract() argument 'raw' must be bool, not NoneType"),
    (lambda p, d: vorlex.open(p).extract(p.parent, charset=b"UTF-8"), TypeError,
     "extract() argument 'charset' must be str, not bytes"),
    (lambda p, d: vorlex.open(open(p, encoding="latin-1")), TypeError,
     "needs a binary file"),
    (lambda p, d: vorlex.open(io.StringIO(d.decode("latin-1"))), TypeError,
     "needs a binary file"),
    (lambda p, d: vorlex.open(StrReader(d)), TypeError, "needs a binary file"),
]


class StrReader:
    """A file-like object that is no io class, whose read() gives text."""

    def __init__(self, data):
        self._text = data.decode("latin-1")

    def read(self, count=-1):
        piece, self._text = self._text[:count], self._text[count:]
        return piece


@pytest.mark.parametrize("call, raised_class, words", BAD_ARGUMENTS)
def test_arguments_are_checked_in_pythons_words(package_path, call, raised_class, words):
    before = sorted(os.listdir(package_path.parent))
    with pytest.raises(raised_class) as raised:
        call(package_path, package_path.read_bytes())
    assert type(raised.value) is raised_class  # checked before any native call
    assert words in str(raised.value)
    assert "NativePackage" not in str(raised.value)
    assert sorted(os.listdir(package_path.parent)) == before


def test_parts_by_name_and_number(package_path):
    with vorlex.open(package_path) as package:
        for k, part in enumerate(package.info["parts"]):
            assert part["name"] == "da%d" % k
            assert package.part(part["name"]) == package.part(k) == PARTS[k]


def test_a_reader_that_fails_raises_its_own_error():
    class Failing(io.RawIOBase):
        def readable(self):
            return True

        def read(self, count=-1):
            raise OSError(5, "the disk went away")

    with pytest.raises(OSError, match="the disk went away"):
        vorlex.open(Failing())


class Endless(io.RawIOBase):
    """A reader that never ends: head, then the same byte for ever. It counts
    what it gave."""

    def __init__(self, head, filler=b"y"):
        self._head = head
        self._filler = filler
        self.given = 0

    def readable(self):
        return True

    def read(self, count=-1):
        count = 1 << 16 if count < 0 else count
        piece = self._head[:count]
        self._head = self._head[count:]
        piece += self._filler * (count - len(piece))
        self.given += len(piece)
        return piece


def test_a_reader_is_read_only_as_far_as_the_package_goes(package_path, tool_words):
    # Anything but a package fails on its first bytes.
    for filler in [b"y", b"\0"]:
        reader = Endless(b"", filler)
        with pytest.raises(vorlex.BadPackage) as raised:
            vorlex.open(reader)
        assert raised.value.kind == "unknown_format"
        assert reader.given <= 4096

    # A package is read to its end and no further.
    package = package_path.read_bytes()
    reader = Endless(package)
    with vorlex.open(reader) as opened:
        assert list(opened.words()) == tool_words
    assert reader.given == len(package)


def test_closing(package_path, tool_words):
    package = vorlex.open(package_path)
    assert (package.name, package.closed) == (str(package_path), False)
    assert repr(package) == "<vorlex.Package name=%r>" % str(package_path)
    words = package.words()
    assert next(words) == tool_words[0]
    package.close()
    package.close()
    assert package.closed
    assert repr(package) == "<vorlex.Package name=%r closed>" % str(package_path)
    # The iterator keeps reading what it began.
    assert [tool_words[0], *words] == tool_words
    for call in (lambda: package.part(0), lambda: list(package.words()), package.test,
                 lambda: package.info, package.xml, package.xml_bytes,
                 lambda: package.extract(package_path.parent / "unused")):
        with pytest.raises(ValueError, match="closed package"):
            call()
    assert not (package_path.parent / "unused").exists()


def test_threads_share_a_package(package_path, tool_words):
    results = []
    with vorlex.open(package_path) as package:
        def read():
            results.append((list(package.words()), package.part(0), package.xml()))
        threads = [threading.Thread(target=read) for _ in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    assert len(results) == 4
    assert all(result == results[0] for result in results)
    assert results[0][0] == tool_words


def open_descriptors():
    return len(os.listdir("/proc/self/fd"))


def threads():
    return len(os.listdir("/proc/self/task"))


def resident_kib():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * resource.getpagesize() // 1024


def test_releases_everything(package_path):
    data = package_path.read_bytes()

    # Two threads on any machine: AddressSanitizer's runtime keeps some
    # hundred bytes of every thread it has seen, so one per processor would
    # measure the machine (11 MiB a thousand cycles on 15 processors).
    def cycle():
        for source in (package_path, data):
            with vorlex.open(source, threads=2) as package:
                words = package.words()
                next(words)  # a stream left half read
                package.part(3)
                package.info
            del words

    for _ in range(50):
        cycle()
    gc.collect()
    descriptors, resident, running = open_descriptors(), resident_kib(), threads()
    for _ in range(1000):
        cycle()
    gc.collect()
    assert open_descriptors() == descriptors
    assert threads() == running
    assert resident_kib() - resident < 8 * 1024


@pytest.mark.parametrize("opening", [
    lambda path, data: vorlex.open(str(path) + "\0junk"),
    lambda path, data: vorlex.open(pathlib.Path(str(path) + "\0junk")),
    lambda path, data: vorlex.open(data, name="x\0y.dic"),
    lambda path, data: vorlex.open(io.BytesIO(data), name="x\0y.dic"),
    lambda path, data: vorlex.open(path).extract(str(path.parent / "out") + "\0junk"),
    lambda path, data: vorlex.open(path).extract(path.parent / "out", charset="UTF-8\0junk"),
    lambda path, data: vorlex.open(path).xml_bytes("windows-1251\0junk"),
])
def test_a_nul_in_a_name_is_refused(package_path, opening):
    before = sorted(os.listdir(package_path.parent))
    with pytest.raises(ValueError, match="embedded null byte"):
        opening(package_path, package_path.read_bytes())
    assert sorted(os.listdir(package_path.parent)) == before


@pytest.fixture(scope="module")
def big_package(tmp_path_factory):
    """A package whose calls take tens of milliseconds, so that they overlap
    close() in another thread."""
    parts = [b"", bytes(range(256)) * 32768, b"", word_records("w%06d" % i for i in range(100000))]
    path = tmp_path_factory.mktemp("big") / "big.dic"
    path.write_bytes(build(parts, XML, block_size=0x10000)[0])
    return path


# Each call as a thread makes it, into a directory of its own where it
# writes.
CALLS = {
    "part": lambda package, _: package.part(1),
    "words": lambda package, _: list(package.words()),
    "test": lambda package, _: package.test(),
    "xml": lambda package, _: package.xml(),
    "info": lambda package, _: package.info,
    "extract": lambda package, into:
        (pathlib.Path(package.extract(into, force=True)) / "big.da3").read_bytes(),
}


@pytest.mark.parametrize("call", CALLS)
def test_close_while_other_threads_call(big_package, tmp_path, call):
    make = CALLS[call]
    with vorlex.open(big_package) as package:
        whole = make(package, tmp_path / "whole")
    for delay in (0, 0.005, 0.02, 0.05):
        package = vorlex.open(big_package)
        started = threading.Barrier(4)
        outcomes = [[] for _ in range(3)]

        def calling(outcome, k):
            started.wait()
            while True:
                try:
                    outcome.append(make(package, tmp_path / str(k)))
                except ValueError as raised:
                    outcome.append(str(raised))
                    return

        threads = [threading.Thread(target=calling, args=(outcome, k))
                   for k, outcome in enumerate(outcomes)]
        for thread in threads:
            thread.start()
        started.wait()
        time.sleep(delay)
        package.close()
        for thread in threads:
            thread.join()
        # A call begun before close() ends as it would have; later ones
        # raise.
        for outcome in outcomes:
            assert outcome[-1] == "I/O operation on closed package"
            assert all(got == whole for got in outcome[:-1]), delay


# Threads calling one of the package's calls while the interpreter ends.
# The modules imported give the interpreter's end more to undo, so that the
# threads' short calls end while it does.
EXITING = """
import sys, threading, time, vorlex
import asyncio, email.mime.text, http.client, json, unittest, xml.dom.minidom
package = vorlex.open(sys.argv[1])
call = {
    "words": lambda: sum(1 for _ in package.words()),
    "test": package.test,
    "part": lambda: package.part(3),
    "info": lambda: vorlex.open(sys.argv[1]).info,
    "xml": package.xml,
}[sys.argv[2]]
started = threading.Barrier(5)

def forever():
    started.wait()
    while True:
        call()

for _ in range(4):
    threading.Thread(target=forever, daemon=True).start()
started.wait()
time.sleep(0.01)
"""


@pytest.mark.parametrize("call", ["words", "test", "part", "info", "xml"])
def test_the_interpreter_exits_while_daemon_threads_call(package_path, call):
    for _ in range(3):
        ended = subprocess.run([sys.executable, "-c", EXITING, str(package_path), call],
                               capture_output=True, check=False)
        assert (ended.returncode, ended.stderr.decode()) == (0, "")


def test_the_stubs_name_the_whole_public_face():
    # mypy checks the stubs' use (python_types); this keeps them from
    # falling behind what the module has.
    stub = ast.parse(pathlib.Path(vorlex.__file__).with_suffix(".pyi").read_text())
    top = {node.name for node in stub.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    top |= {target.id for node in stub.body if isinstance(node, ast.Assign)
            for target in node.targets if isinstance(target, ast.Name)}
    top |= {node.target.id for node in stub.body if isinstance(node, ast.AnnAssign)}
    assert set(vorlex.__all__) <= top
    package = next(node for node in stub.body
                   if isinstance(node, ast.ClassDef) and node.name == "Package")
    stubbed = {node.name for node in package.body if isinstance(node, ast.FunctionDef)}
    assert {name for name in dir(vorlex.Package) if not name.startswith("_")} <= stubbed


def damaged_part_package(tmp_path):
    data, _ = damaged_in_word_list()
    path = tmp_path / "damaged.dic"
    path.write_bytes(data)
    return path


@pytest.mark.parametrize("reading", [
    lambda part: part.read(),
    lambda part: b"".join(iter(lambda: part.read(1000), b"")),
    lambda part: b"".join(iter(lambda: part.read1(), b"")),
    lambda part: b"".join(iter(lambda: part.read(100000) if part.tell() == 0 else part.read(7),
                               b"")),
    lambda part: bytes(readinto_all(part)),
])
@pytest.mark.parametrize("number", range(4))
def test_open_part_reads_the_part(big_package, reading, number):
    with vorlex.open(big_package) as package:
        whole = package.part(number)
        with package.open_part(number) as part:
            assert (part.name, part.readable(), part.seekable()) == ("da%d" % number, True, False)
            assert isinstance(part, io.BufferedIOBase)
            assert reading(part) == whole
            assert part.tell() == len(whole)
            assert part.read() == b"" and part.read(10) == b""
        with pytest.raises(ValueError, match="closed file"):
            part.read()


def readinto_all(part):
    out = bytearray()
    buffer = bytearray(4099)
    while count := part.readinto(buffer):
        out += buffer[:count]
    return out


def test_open_part_refuses_what_part_refuses(tmp_path, package_path):
    with vorlex.open(package_path) as package:
        for part in (4, -1, "da4"):
            with pytest.raises(ValueError):
                package.open_part(part)
        with pytest.raises(TypeError):
            package.open_part(1.0)
    # A damaged block raises from the read that meets it, and from every
    # read after it: the part never looks whole.
    with vorlex.open(damaged_part_package(tmp_path)) as package:
        with pytest.raises(vorlex.PackageError) as raised:
            package.part(3)
        assert raised.value.kind == "decompress_block"
        with package.open_part(3) as part:
            assert part.read(1024) == word_records("w%04d" % i for i in range(400))[:1024]
            for _ in range(3):
                with pytest.raises(vorlex.PackageError) as raised:
                    part.read()
                assert raised.value.kind == "decompress_block"


def test_an_open_part_closed_early_stops(big_package):
    with vorlex.open(big_package) as package:
        running = threads()
        descriptors = open_descriptors()
        for _ in range(20):
            part = package.open_part(3)
            assert len(part.read(10)) == 10
            part.close()
            part.close()
        for _ in range(20):
            package.open_part(1).read(5)  # dropped at once
        gc.collect()
        assert (threads(), open_descriptors()) == (running, descriptors)
        # It reads on after the package is closed, as word iterators do.
        part = package.open_part(1)
    assert part.read() == bytes(range(256)) * 32768


def test_progress_follows_the_data_parts(big_package, tmp_path):
    calls = {"test": lambda package, progress: package.test(progress=progress),
             "extract": lambda package, progress: package.extract(tmp_path, progress=progress),
             "part": lambda package, progress: package.part(1, progress=progress)}
    with vorlex.open(big_package) as package:
        sizes = [part["size"] for part in package.info["parts"]]
        for name, call in calls.items():
            told = []
            call(package, lambda done, total: told.append((done, total)))
            total = sizes[1] if name == "part" else sum(sizes)
            assert told[0] == (0, total) and told[-1] == (total, total), name
            assert all(a[0] <= b[0] for a, b in zip(told, told[1:])), name
            assert {t for _, t in told} == {total}, name
            assert told.count((total, total)) == 1, name


class Stop(Exception):
    pass


@pytest.mark.parametrize("call", ["test", "extract", "part"])
def test_an_exception_from_progress_stops_the_call(long_package, tmp_path, call):
    told = []

    def progress(done, total):
        told.append(done)
        if done:
            raise Stop(done)

    with vorlex.open(long_package) as package:
        with pytest.raises(Stop):
            {"test": lambda: package.test(progress=progress),
             "extract": lambda: package.extract(tmp_path / "out", progress=progress),
             "part": lambda: package.part(3, progress=progress)}[call]()
    assert len(told) == 2 and 0 < told[1] < 16384 * 0x10000
    if call == "extract":
        # As an interrupted run leaves it: the empty parts written, no word
        # list, no temporary file.
        assert sorted(os.listdir(tmp_path / "out" / "long")) == \
            ["long.da0", "long.da1", "long.da2"]


@pytest.fixture(scope="module")
def long_package(tmp_path_factory):
    """A gigabyte word list of 33 million words in an 85 MB package, whose
    calls take a second or more."""
    path = tmp_path_factory.mktemp("long") / "long.dic"
    write_repeated(path, word_records(["w%011d" % i for i in range(2048)]), 16384)
    return path


# Sends itself SIGINT a moment after a long call has begun (however fast
# the build reads) and tells, as JSON, how far the call got when
# KeyboardInterrupt came.
INTERRUPTED = """
import json, os, signal, sys, threading, vorlex
package = vorlex.open(sys.argv[1])
call, out = sys.argv[2], sys.argv[3]
total = package.info["unpacked_size"]
done = [0]
timer = threading.Timer(0.05, os.kill, (os.getpid(), signal.SIGINT))

def begun():
    if not timer.is_alive() and not timer.finished.is_set():
        timer.start()

def progress(now, _):
    begun()
    done[0] = now

iterator = package.words()

def words():
    for word in iterator:
        begun()
        done[0] += 32

def open_part():
    with package.open_part(3) as part:
        while piece := part.read(1 << 16):
            begun()
            done[0] += len(piece)

run = {"test": lambda: package.test(progress=progress),
       "extract": lambda: package.extract(out, progress=progress),
       "part": lambda: package.part(3, progress=progress),
       "words": words, "open_part": open_part}[call]
try:
    run()
    print(json.dumps({"interrupted": False}))
except KeyboardInterrupt:
    # The word iterator goes on from where it was.
    resumed = call != "words" or next(iterator).startswith("w")
    print(json.dumps({"interrupted": True, "done": done[0], "total": total, "resumed": resumed}))
"""


@pytest.mark.parametrize("call", ["test", "extract", "part", "words", "open_part"])
def test_ctrl_c_stops_a_long_call(long_package, tmp_path, call):
    ran = subprocess.run([sys.executable, "-c", INTERRUPTED, str(long_package), call,
                          str(tmp_path)], capture_output=True, check=False, timeout=120)
    assert ran.returncode == 0, ran.stderr.decode()
    outcome = json.loads(ran.stdout)
    assert outcome["interrupted"] and outcome["done"] < outcome["total"] and outcome["resumed"]
    if call == "extract":
        assert sorted(os.listdir(tmp_path / "long")) == ["long.da0", "long.da1", "long.da2"]


def test_threads_share_a_word_iterator(big_package):
    running = threading.enumerate()
    descriptors = open_descriptors()
    with vorlex.open(big_package) as package:
        expected = list(package.words())
        words = package.words()
        got = [[] for _ in range(4)]
        started = threading.Barrier(4)

        def take(mine):
            started.wait()
            for word in words:
                mine.append(word)
                if len(mine) % 5000 == 0:
                    time.sleep(0.001)  # the others' turn, for sure

        takers = [threading.Thread(target=take, args=(mine,)) for mine in got]
        for taker in takers:
            taker.start()
        for taker in takers:
            taker.join()
    # Each word went to one thread, each thread's in order.
    assert sorted(word for mine in got for word in mine) == expected
    assert all(mine == sorted(mine) for mine in got)
    assert sum(1 for mine in got if mine) > 1
    with pytest.raises(StopIteration):
        next(words)
    del words
    gc.collect()
    assert threading.enumerate() == running
    assert open_descriptors() == descriptors


def test_a_failed_word_list_keeps_raising(tmp_path):
    with vorlex.open(damaged_part_package(tmp_path)) as package:
        words = package.words()
        with pytest.raises(vorlex.PackageError):
            for _ in words:
                pass
        for _ in range(3):
            with pytest.raises(vorlex.PackageError) as raised:
                next(words)
            assert raised.value.kind == "decompress_block"


# Forks with a word iterator and a part reader half read; the child's exit
# code tells what using them did, 0 when each raised RuntimeError.
FORKED = """
import gc, os, sys, time, vorlex
package = vorlex.open(sys.argv[1])
words = package.words()
first = next(words)
part = package.open_part(1)
head = part.read(10)
pid = os.fork()
if pid == 0:
    code = 0
    for use in (lambda: next(words), lambda: part.read(10)):
        try:
            use()
            code |= 1
        except RuntimeError as raised:
            if "fork" not in str(raised):
                code |= 2
    del words, part
    gc.collect()
    os._exit(code)
deadline = time.monotonic() + 30
while (ended := os.waitpid(pid, os.WNOHANG)) == (0, 0):
    if time.monotonic() > deadline:
        os.kill(pid, 9)
        sys.exit(99)
    time.sleep(0.01)
# The parent's reads go on.
assert [first, *words] == list(package.words())
assert head + part.read() == package.part(1)
sys.exit(os.waitstatus_to_exitcode(ended[1]))
"""


def test_a_child_after_fork_refuses_what_was_made_before(big_package):
    ran = subprocess.run([sys.executable, "-c", FORKED, str(big_package)], capture_output=True,
                         check=False, timeout=120)
    assert ran.returncode == 0, ran.stderr.decode()


def thread_count():
    return len(os.listdir("/proc/self/task"))


@pytest.mark.parametrize("threads", [1, 2, 7])
def test_the_thread_count_inflates_on_as_many_threads_and_gives_the_same(big_package, tmp_path,
                                                                          threads):
    with vorlex.open(big_package) as package:
        expected = (package.part("da1"), list(package.words()))
    before = thread_count()
    seen = []
    with vorlex.open(big_package, threads=threads) as package:
        assert package.threads == threads
        package.test(progress=lambda done, total: seen.append(thread_count()))
        # The calling thread is one of them: threads - 1 workers.
        assert max(seen) - before == threads - 1
        assert (package.part("da1"), list(package.words())) == expected
        package.threads = 0
        assert package.threads == 0


@pytest.mark.parametrize("threads, error", [
    (-1, ValueError), (1025, ValueError), (1.0, TypeError), ("2", TypeError), (True, TypeError),
])
def test_a_thread_count_out_of_range_or_type_is_refused(package_path, threads, error):
    with pytest.raises(error):
        vorlex.open(package_path, threads=threads)
    with vorlex.open(package_path) as package:
        with pytest.raises(error):
            package.threads = threads
        assert package.threads == 0
