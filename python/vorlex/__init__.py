"""Open dictionary packages (.DIC files) from Python.

vorlex reads a package as the vorlex tool does: its facts, its XML
description, its four data parts and the words of its word list, without
unpacking it to files first::

    import vorlex

    with vorlex.open("words.dic") as package:
        package.info["block_count"]     # the facts `vorlex -l --json` gives
        package.xml()                   # the XML description, as str
        for word in package.words():    # the word list, one word at a time
            ...
        package.part(1)                 # data part 1, as bytes
        package.extract("outdir")       # as `vorlex -d outdir words.dic`
        package.test()                  # as `vorlex -t words.dic`

A package that cannot be read raises PackageError, which carries the kind
of failure, the tool's message for it and the system's error code. Text
converted to a set that lacks some of its characters (xml() and extract()
with a charset other than UTF-8) gets a close letter or "?" for each, and
a LostCharactersWarning says how many; with strict=True PackageError is
raised instead. Reading
and inflating run outside the GIL, on the tool's own worker threads.
"""

import itertools
import os

from . import _vorlex

import warnings

__all__ = ["open", "Package", "PackageError", "LostCharactersWarning", "__version__"]

__version__ = _vorlex.__version__


class PackageError(Exception):
    """A package could not be opened, read or extracted.

    kind    a short name that stays the same from release to release, such as
            "open_package", "truncated_package", "decompress_block" or
            "unknown_charset"
    message the message the vorlex tool prints for it
    code    the system's error code (errno), 0 when no system call failed
    """

    def __init__(self, kind, message, code=0):
        super().__init__(kind, message, code)
        self.kind = kind
        self.message = message
        self.code = code

    def __str__(self):
        return self.message


class LostCharactersWarning(UserWarning):
    """Text was converted to a character set that lacks some of its characters.

    Each such character became a close letter or "?", as the vorlex tool
    writes it; the counts are those of `vorlex -t --json`:

    words                 word texts converted (0 where none were)
    words_lost            of them, those that lost characters
    word_characters_lost  the characters those lost
    xml_characters_lost   the characters the XML description lost

    A lone surrogate, which no set holds, is not counted. Turned into an
    error (warnings.simplefilter("error", LostCharactersWarning)) it is
    raised after the work is done; strict=True fails before instead.
    """

    def __init__(self, message, words, words_lost, word_characters_lost, xml_characters_lost):
        super().__init__(message)
        self.words = words
        self.words_lost = words_lost
        self.word_characters_lost = word_characters_lost
        self.xml_characters_lost = xml_characters_lost


def _warn_losses(name, charset, losses):
    words, words_lost, word_characters, xml_characters = losses
    said = []
    if words_lost:
        said.append(f"{words_lost} of {words} {'word' if words == 1 else 'words'}"
                    " lost characters")
    if xml_characters:
        said.append(f"{xml_characters} {'character' if xml_characters == 1 else 'characters'}"
                    " of the XML description lost")
    if said:
        message = f"{name}: {' and '.join(said)} to '?' in {charset}"
        warnings.warn(LostCharactersWarning(message, *losses), stacklevel=3)


def _checked(result):
    value, error = result
    if error is not None:
        raise PackageError(*error)
    return value


def open(source, name=None):
    """Opens a dictionary package and reads its header and block directory.

    source is a path (str or os.PathLike), the package's bytes
    (bytes, bytearray, memoryview) or a binary file object open for reading.
    Bytes are read where they are, with no copy: the package holds them
    (a bytearray cannot be resized) until it is closed and its calls and
    word iterators have ended. A file object is copied into an unnamed
    temporary file, a megabyte at a time, which goes when the package is
    closed. name stands
    for such a package where a name is needed (info["package"], the
    directory extract() makes); by default the file object's name, else
    "package.dic".

    Returns a Package, which is also a context manager that closes it.
    Raises PackageError when it is no package or cannot be read.
    """
    if isinstance(source, (str, os.PathLike)):
        path = os.fspath(source)
        native = _checked(_vorlex.open_path(os.fsencode(path)))
        return Package(native, os.fsdecode(path))
    if isinstance(source, (bytes, bytearray, memoryview)):
        label = name or "package.dic"
        return Package(_checked(_vorlex.open_bytes(source, os.fsencode(label))), label)
    if hasattr(source, "read"):
        label = name or getattr(source, "name", None)
        if not isinstance(label, str):
            label = "package.dic"

        def read(count):
            piece = source.read(count)
            return piece if isinstance(piece, bytes) else bytes(piece)

        return Package(_checked(_vorlex.open_reader(read, os.fsencode(label))), label)
    raise TypeError("vorlex.open() takes a path, bytes or a binary file object, not "
                    + type(source).__name__)


class Package:
    """An open dictionary package; made by vorlex.open().

    Its methods may be called from several threads at once. close() (or the
    end of a with block) releases it: calls already running in other threads
    and word iterators keep what they read from open until they end; calls
    made after it raise ValueError, as a closed file's do.
    """

    def __init__(self, native, name):
        self._native = native
        self._name = name
        self._info = None
        self._closed = False

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __repr__(self):
        return "<vorlex.Package %r>" % self._name

    def close(self):
        """Closes the package; calling it again does nothing."""
        self._closed = True
        self._native.close()

    @property
    def info(self):
        """What `vorlex -l --json` prints for the package, as a dict.

        The keys: package, ok, format_version, header_layout, unpacked_size,
        block_size, block_count, stored_size, ratio, xml_offset, xml_size,
        parts (a list of dicts with name, offset and size) and, where the
        XML root element gives them, name and languages. Nothing is
        inflated. A package whose blocks or XML section run past the file's
        end raises PackageError("truncated_package", ...), as -l refuses it.
        """
        if self._closed:
            raise ValueError("I/O operation on closed package")
        if self._info is None:
            info = _checked(self._native.info())
            self._info = {"package": self._name, "ok": True, **info}
        return dict(self._info)

    def xml(self, charset="UTF-8", strict=False):
        """The XML description, labelled with the set it is converted to.

        Returns str for UTF-8; in any other set (one that writes ASCII as
        itself, such as "windows-1251" or "Shift_JIS") the bytes, as
        `vorlex -e SET -p xml` writes them. "" (or b"") when the package
        has none. Characters the set lacks are replaced and counted in a
        LostCharactersWarning; with strict they raise
        PackageError("xml_characters_lost", ...) instead.
        """
        text, error, losses = self._native.xml(charset, strict)
        _checked((None, error))
        _warn_losses(self._name, charset, losses)
        if charset.upper().replace("_", "-") in ("UTF-8", "UTF8"):
            return text.decode("utf-8")
        return text

    def part(self, part):
        """Data part part (0 to 3) as bytes, byte for byte as stored."""
        return _checked(self._native.part(part))

    def words(self):
        """The word list's words (data part 3), as str, in order.

        They are read as the loop asks for them: memory stays the same
        however long the list is. A damaged block raises PackageError at the
        word where it is met, after every word before it was given.
        """
        batches = _checked(self._native.words())

        def each_batch():
            while True:
                batch, error = batches.next()
                if batch:
                    yield batch
                if error is not None:
                    raise PackageError(*error)
                if not batch:
                    return

        # Chained in C, so that a word costs no Python code of its own.
        return itertools.chain.from_iterable(each_batch())

    def test(self):
        """Reads and checks the whole package, as `vorlex -t` does.

        Returns None; raises PackageError at the first fault.
        """
        _checked((None, self._native.test()))

    def extract(self, directory, raw=False, force=False, charset="UTF-8", strict=False):
        """Does what `vorlex -d directory PACKAGE` does.

        Makes directory (and its missing parents) and unpacks the package
        into a new directory in it named after the package's file name less
        its last extension ("en-ru.v1.dic" gives "en-ru.v1"): NAME.xml and
        NAME.da0 to NAME.da3, the word list as text unless raw. With force
        an existing directory of that name is used, the package's output
        names in it removed first. Another extraction into the same
        directory meanwhile raises PackageError "directory_in_use". charset
        is the set of the XML file and the word list's texts; characters it
        lacks are replaced and counted in a LostCharactersWarning, or with
        strict fail the extraction as `vorlex --strict` does (PackageError
        "xml_characters_lost" or "word_characters_lost", the files left as
        after any failure). Returns the directory made.
        """
        made, error, losses = self._native.extract(os.fsencode(os.fspath(directory)), raw, force,
                                                   charset, strict)
        _checked((None, error))
        _warn_losses(self._name, charset, losses)
        return os.fsdecode(made)
