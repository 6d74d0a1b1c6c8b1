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
        with package.open_part(3) as part:  # or read as it is inflated
            part.read(4096)
        package.extract("outdir")       # as `vorlex -d outdir words.dic`
        package.test()                  # as `vorlex -t words.dic`

A package that cannot be read raises PackageError, which carries the kind
of failure, the tool's message for it and the system's error code. Text
converted to a set that lacks some of its characters (xml() and extract()
with a charset other than UTF-8) gets a close letter or "?" for each, and
a LostCharactersWarning says how many; with strict=True PackageError is
raised instead. Reading
and inflating run outside the GIL, on the tool's own worker threads.

Long calls (test(), extract(), part(), reading words() and open_part())
let Python's signal handlers run as they go: Ctrl-C raises
KeyboardInterrupt within a fraction of a second, the call stopped where it
was, leaving what an interrupted `vorlex` run leaves. test(), extract() and
part() take progress=callable, called as progress(done, total) with the
data parts' bytes, so that a progress bar (tqdm, a GUI) can follow them;
an exception it raises stops the call and is raised from it.

A word iterator (and a part reader) may be shared by threads: each word
goes to one of them, in order. Used in a child process after os.fork(), one
made before the fork raises RuntimeError, since the thread that reads ahead
for it stayed in the parent.
"""

import io
import os

from . import _vorlex

import warnings

__all__ = ["open", "Package", "PartReader", "PackageError", "LostCharactersWarning",
           "__version__"]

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


def _raise_error(error):
    """Raises the error tuple of a word list that failed as it was read."""
    _checked((None, error))


def _part_number(part):
    """The number of a data part as asked for."""
    return part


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

    def part(self, part, progress=None):
        """Data part part (0 to 3) as bytes, byte for byte as stored.

        The part is inflated into the bytes returned, which hold it whole;
        to read a long one a piece at a time, use open_part(). progress, as
        test() takes it, follows the part's bytes.
        """
        return _checked(self._native.part(part, progress))

    def open_part(self, part):
        """Data part part (0 to 3) as a binary file object, read as it is
        inflated.

        Returns a PartReader (an io.BufferedIOBase, and a context manager),
        whose reads wait for the inflation: memory stays the same however
        long the part is, while read() with no size makes one bytes of the
        rest at once. A damaged block raises PackageError from the read that
        meets it, and from every read after it. Closing it (or dropping it)
        stops the inflation. It reads on after the package is closed.
        """
        number = _part_number(part)
        return PartReader(_checked(self._native.open_part(number)), "da%d" % number)

    def words(self):
        """The word list's words (data part 3), as str, in order.

        They are read as the loop asks for them: memory stays the same
        however long the list is. A damaged block raises PackageError at the
        word where it is met, after every word before it was given, and
        again on every later next(); the iterator stops only at the list's
        real end. Threads may share the iterator: each word goes to one of
        them, in order. Ctrl-C while it waits for words raises
        KeyboardInterrupt; iterating on goes on from where it was.
        """
        return _checked(self._native.words(_raise_error))

    def test(self, progress=None):
        """Reads and checks the whole package, as `vorlex -t` does.

        Returns None; raises PackageError at the first fault. progress, when
        given, is called as progress(done, total) with the data parts' bytes
        read so far and in all, as the tool's progress bar counts them: with
        done 0 at the start, with done equal to total at the end when every
        part was read whole, and at most every 0.1 s between, done never going
        back; it is called on the calling thread with the GIL held. An
        exception it raises stops the call, which raises it. So does Ctrl-C
        (KeyboardInterrupt), within a fraction of a second::

            with tqdm.tqdm(unit="B", unit_scale=True) as bar:
                def progress(done, total):
                    bar.total = total
                    bar.update(done - bar.n)
                package.test(progress=progress)
        """
        _checked((None, self._native.test(progress)))

    def extract(self, directory, raw=False, force=False, charset="UTF-8", strict=False,
                progress=None):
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

        progress is called as test() calls it. Stopped by it or by Ctrl-C,
        the extraction leaves what an interrupted `vorlex` run leaves: the
        files written so far, a data part cut where it stopped, and no
        temporary file.
        """
        made, error, losses = self._native.extract(os.fsencode(os.fspath(directory)), raw, force,
                                                   charset, strict, progress)
        _checked((None, error))
        _warn_losses(self._name, charset, losses)
        return os.fsdecode(made)


class PartReader(io.BufferedIOBase):
    """A data part read as it is inflated; made by Package.open_part().

    A binary file object that reads forward only (seekable() is False):
    read(size) returns size bytes unless the part ends first, read1() and
    readinto1() what is there once some came. A thread of its own inflates
    the part up to a megabyte ahead of the reads; close() (or the end of a with
    block) stops it. name is the part's name, "da0" to "da3".
    """

    def __init__(self, native, name):
        super().__init__()
        self._native = native
        self.name = name

    def __repr__(self):
        return "<vorlex.PartReader %r>" % self.name

    def _check_open(self):
        if self.closed:
            raise ValueError("I/O operation on closed file.")

    def readable(self):
        self._check_open()
        return True

    def seekable(self):
        self._check_open()
        return False

    def tell(self):
        self._check_open()
        return self._native.tell()

    def read(self, size=-1):
        self._check_open()
        data, error = self._native.read(-1 if size is None else size, True)
        _checked((None, error))
        return data

    def read1(self, size=-1):
        self._check_open()
        data, error = self._native.read(1 << 16 if size is None or size < 0 else size, False)
        _checked((None, error))
        return data

    def readinto(self, buffer):
        self._check_open()
        count, error = self._native.readinto(buffer, True)
        _checked((None, error))
        return count

    def readinto1(self, buffer):
        self._check_open()
        count, error = self._native.readinto(buffer, False)
        _checked((None, error))
        return count

    def close(self):
        if not self.closed:
            self._native.close()
        super().close()
