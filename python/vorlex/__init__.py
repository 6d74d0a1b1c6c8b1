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
        package.part("da1")             # data part da1 (or 1), as bytes
        with package.open_part("da3") as part:  # or read as it is inflated
            part.read(4096)
        package.extract("outdir")       # as `vorlex -d outdir words.dic`
        package.test()                  # as `vorlex -t words.dic`

Every failure raises a vorlex.Error (also named PackageError), which
carries the kind of failure, the tool's message for it and the system's
error code, and is also the builtin exception Python code already catches:

- a failure of the system (opening, reading, writing, making a
  directory) is also the matching OSError subclass, FileNotFoundError,
  PermissionError, IsADirectoryError, FileExistsError..., with errno,
  strerror and filename;
- a file that is no package, or a damaged one, raises BadPackage, which
  tells the data part and block where it is known;
- a character set neither Python nor the system knows raises
  UnknownCharset, also a LookupError, as codecs.lookup() does; one that
  does not write ASCII as itself raises UnsuitableCharset, a ValueError;
- characters a set lacks under strict=True raise CharactersLost, a
  ValueError;
- a call a callback asked to stop raises Cancelled.

Wrong argument types raise TypeError and values out of range ValueError,
before anything is read. Any name codecs.lookup() knows may be given as a
character set ("utf_8", "latin_1", "cp1251"), as may any the system's
iconv knows. Text converted to a set that lacks some of its characters
(xml_bytes() and extract() with a set other than UTF-8) gets a close letter
or "?" for each, and a LostCharactersWarning says how many. Reading and
inflating run outside the GIL, on the tool's own worker threads.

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

import codecs
import errno as _errno
import io
import os

from . import _vorlex

import warnings

__all__ = ["open", "Package", "PartReader", "Error", "PackageError", "BadPackage",
           "UnknownCharset", "UnsuitableCharset", "CharactersLost", "Cancelled",
           "LostCharactersWarning",
           "__version__"]

__version__ = _vorlex.__version__


class Error(Exception):
    """The base of every error vorlex raises.

    kind    a short name that stays the same from release to release, the
            one `vorlex --json` gives, such as "open_package",
            "truncated_package", "decompress_block" or "unknown_charset"
    message the message the vorlex tool prints for it
    code    the system's error code (errno), 0 when no system call failed

    An error that is a failure of the system is also the OSError subclass
    its errno picks (see the module's documentation), with errno, strerror
    and filename (the package's path or the output's, None when there is
    none, as for a package read from bytes). An output refused with no
    system call failed is one too, its errno saying what is in the way
    while code stays 0: FileExistsError for "directory_exists",
    NotADirectoryError for "not_a_directory", errno EBUSY for
    "directory_in_use", ENAMETOOLONG for "name_too_long".
    """

    def __init__(self, kind, message, code=0, filename=None):
        if isinstance(self, OSError):
            number = code or _ERRNO_OF_KIND.get(kind, 0)
            OSError.__init__(self, number, os.strerror(number), filename)
        else:
            super().__init__(kind, message, code)
        self.kind = kind
        self.message = message
        self.code = code

    def __str__(self):
        filename = getattr(self, "filename", None)
        if filename is not None and not self.message.startswith(str(filename) + ": "):
            return f"{filename}: {self.message}"
        return self.message


# The name the module's first releases gave the base; callers use it still.
PackageError = Error


class BadPackage(Error):
    """The file is no package, or a damaged one, as zipfile.BadZipFile.

    part    where it is known, the data part being read: "da0" to "da3"
            (the word list's failures are in "da3"); else None
    block   where it is known, the damaged block's number, counted from 0
            as `vorlex -t --json` counts them; else None
    """

    def __init__(self, kind, message, code=0, part=None, block=None):
        super().__init__(kind, message, code)
        self.part = part
        self.block = block


class UnknownCharset(Error, LookupError):
    """Neither Python's codecs nor the system's iconv know the character set."""


class UnsuitableCharset(Error, ValueError):
    """The character set does not write ASCII as itself (as UTF-16 does not),
    which the XML markup and the word list's line ends need."""


class CharactersLost(Error, ValueError):
    """With strict=True, a text has a character the set asked for lacks:
    kind "xml_characters_lost" or "word_characters_lost"."""


class Cancelled(Error):
    """A callback of the call asked it to stop ("cancelled")."""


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


# Which exception each kind of failure raises. A kind with a system error
# code raises the OSError subclass of that errno, unless it is listed as the
# package's own fault below; the output kinds that carry no code raise the
# errno given here, which says what stands in the way.
_ERRNO_OF_KIND = {
    "directory_exists": _errno.EEXIST,
    "directory_written_this_run": _errno.EEXIST,
    "output_is_package": _errno.EEXIST,
    "not_a_directory": _errno.ENOTDIR,
    "name_too_long": _errno.ENAMETOOLONG,
    "directory_in_use": _errno.EBUSY,
    "package_not_seekable": _errno.ESPIPE,
}
# A package that is none, or damaged: with a code, those that read are the
# system's failure instead (an unreadable disk, a directory given).
_BAD_PACKAGE_KINDS = {
    "read_head", "unknown_format", "invalid_block_size", "read_directory",
    "truncated_package", "read_xml", "part_outside_data", "unplaced_block", "read_block",
    "decompress_block", "word_block_too_long", "read_word_list",
}
# Text in the package that does not convert is the package's fault whatever
# iconv's code says.
_BAD_TEXT_KINDS = {"convert_xml", "convert_word_list"}
_WORD_LIST_KINDS = {"word_block_too_long", "read_word_list", "convert_word_list"}
# Kinds that concern an output: where the library names no path, the
# directory extracted into.
_OUTPUT_KINDS = {
    "name_too_long", "directory_exists", "not_a_directory", "create_directory",
    "directory_in_use", "lock_directory", "directory_written_this_run", "create_xml_file",
    "write_xml_file", "create_data_file", "write_block_file", "create_word_list_file",
    "write_word_list_file", "replace_word_list_file",
}
_OTHER_KINDS = {
    "unknown_charset": UnknownCharset,
    "charset_not_ascii": UnsuitableCharset,
    "xml_characters_lost": CharactersLost,
    "word_characters_lost": CharactersLost,
    "name_characters_lost": CharactersLost,
    "cancelled": Cancelled,
}
# A vorlex.Error that is also each builtin exception, made once per class.
_mixed_classes = {}


def _mixed(base):
    made = _mixed_classes.get(base)
    if made is None:
        made = type(base.__name__, (Error, base), {
            "__module__": __name__,
            "__qualname__": base.__name__,
            "__doc__": f"A vorlex.Error that is also a {base.__name__}.",
        })
        # Threads racing here all get the class stored first.
        made = _mixed_classes.setdefault(base, made)
    return made


def _error(error, filename=None, output=None):
    """The exception for a native error tuple (kind, message, code, path,
    part, block). filename is the package's path (None for bytes and file
    objects), output the directory extracted into, for a failure of the
    outputs that names no path."""
    kind, message, code, path, part, block = error
    if kind in _BAD_TEXT_KINDS or (kind in _BAD_PACKAGE_KINDS and code == 0):
        if part is None and kind in _WORD_LIST_KINDS:
            part = 3
        return BadPackage(kind, message, code, None if part is None else f"da{part}", block)
    if kind == "not_enough_memory":
        return _mixed(MemoryError)(kind, message, code)
    if code != 0 or kind in _ERRNO_OF_KIND:
        if path is not None:
            filename = os.fsdecode(path)
        elif kind in _OUTPUT_KINDS:
            filename = output
        number = code or _ERRNO_OF_KIND[kind]
        base = OSError(number, "", None)  # picks the subclass as OSError() does
        return _mixed(type(base))(kind, message, code, filename)
    if kind == "no_such_part":
        return _mixed(ValueError)(kind, message, code)
    return _OTHER_KINDS.get(kind, Error)(kind, message, code)


def _charset_named(result, iconv_name, charset):
    """result with its error's message naming the set as the caller did
    rather than as iconv was asked for it."""
    value, error = result
    if error is not None and error[0] in ("unknown_charset", "charset_not_ascii") and \
            iconv_name != charset:
        kind, message, *where = error
        error = (kind, message.replace(repr(iconv_name), repr(charset)), *where)
    return value, error


def _checked(result, filename=None, output=None):
    value, error = result
    if error is not None:
        raise _error(error, filename, output)
    return value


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


def _type_error(function, parameter, wanted, value):
    return TypeError(f"{function}() argument '{parameter}' must be {wanted}, "
                     f"not {type(value).__name__}")


def _flag(function, parameter, value):
    if not isinstance(value, (bool, int)):
        raise _type_error(function, parameter, "bool", value)
    return bool(value)


# Python's names for the sets whose iconv names differ other than by case
# and "_" for "-"; any other name is the same in both.
_ICONV_NAMES = {
    "iso8859-1": "ISO-8859-1",
    "mac-roman": "MACINTOSH",
    "mac-cyrillic": "MAC-CYRILLIC",
    "shift_jis": "SHIFT_JIS",
    "shift_jis_2004": "SHIFT_JISX0213",
    "shift_jisx0213": "SHIFT_JISX0213",
    "euc_jis_2004": "EUC-JISX0213",
    "euc_jisx0213": "EUC-JISX0213",
    "iso2022_jp": "ISO-2022-JP",
    "iso2022_jp_2": "ISO-2022-JP-2",
    "iso2022_jp_3": "ISO-2022-JP-3",
    "iso2022_kr": "ISO-2022-KR",
    "utf-16-be": "UTF-16BE",
    "utf-16-le": "UTF-16LE",
    "utf-32-be": "UTF-32BE",
    "utf-32-le": "UTF-32LE",
    "ptcp154": "PT154",
    "kz1048": "RK1048",
    "cp65001": "UTF-8",
}


def _charset(function, charset):
    """charset as iconv names it: a Python codec's name is mapped, any other
    passed on for iconv to know or refuse."""
    if not isinstance(charset, str):
        raise _type_error(function, "charset", "str", charset)
    if "\0" in charset:  # as the native half refuses any name holding one
        raise ValueError("embedded null byte")
    try:
        name = codecs.lookup(charset).name
    except LookupError:
        return charset
    return _ICONV_NAMES.get(name, name.upper().replace("_", "-"))


def _part_number(function, part):
    """The number of data part part, asked for by its name or number."""
    if isinstance(part, str):
        if part not in _PART_NAMES:
            raise ValueError(f"no data part {part!r}: the parts are 'da0' to 'da3'")
        return _PART_NAMES.index(part)
    if isinstance(part, int) and not isinstance(part, bool):
        if not 0 <= part <= 3:
            raise ValueError(f"no data part {part}: the parts are 0 to 3")
        return part
    raise _type_error(function, "part", "str or int", part)


def open(source, name=None, threads=0):
    """Opens a dictionary package and reads its header and block directory.

    source is a path (str or os.PathLike), the package's bytes
    (bytes, bytearray, memoryview) or a binary file object open for reading
    (a text file raises TypeError).
    Bytes are read where they are, with no copy: the package holds them
    (a bytearray cannot be resized) until it is closed and its calls and
    word iterators have ended. A file object is copied into an unnamed
    temporary file, a megabyte at a time, which goes when the package is
    closed. name (str) stands
    for such a package where a name is needed (info["package"], the
    directory extract() makes); by default the file object's name, else
    "package.dic". threads is how many threads inflate the package's
    blocks in its calls (Package.threads).

    Returns a Package, which is also a context manager that closes it.
    Raises BadPackage when it is no package, an OSError subclass that is a
    vorlex.Error when it cannot be opened or read (FileNotFoundError,
    IsADirectoryError...), and what a file object's read() raises.
    """
    if name is not None and not isinstance(name, str):
        raise _type_error("open", "name", "str or None", name)
    threads = _thread_count("open", threads)
    if isinstance(source, (str, os.PathLike)):
        path = os.fspath(source)
        if not isinstance(path, (str, bytes)):
            raise _type_error("open", "source", "a path, bytes or a binary file", source)
        native = _checked(_vorlex.open_path(os.fsencode(path)), path)
        return Package(native, os.fsdecode(path), path, threads)
    if isinstance(source, (bytes, bytearray, memoryview)):
        label = name or "package.dic"
        return Package(_checked(_vorlex.open_bytes(source, os.fsencode(label))), label,
                       threads=threads)
    if isinstance(source, io.TextIOBase):
        raise TypeError("vorlex.open() needs a binary file (opened with 'rb'), not a text file")
    if hasattr(source, "read"):
        label = name or getattr(source, "name", None)
        if not isinstance(label, str):
            label = "package.dic"

        def read(count):
            piece = source.read(count)
            if isinstance(piece, str):
                raise TypeError("vorlex.open() needs a binary file (opened with 'rb'), "
                                "whose read() returns bytes, not str")
            return piece if isinstance(piece, bytes) else bytes(piece)

        return Package(_checked(_vorlex.open_reader(read, os.fsencode(label))), label,
                       threads=threads)
    raise _type_error("open", "source", "a path, bytes or a binary file", source)


_PART_NAMES = ("da0", "da1", "da2", "da3")
# As many as `vorlex -T` takes.
_MAX_THREADS = 1024


def _thread_count(function, threads):
    if not isinstance(threads, int) or isinstance(threads, bool):
        raise _type_error(function, "threads", "int", threads)
    if not 0 <= threads <= _MAX_THREADS:
        raise ValueError(f"{function}(): threads must be 0 to {_MAX_THREADS}, not {threads}")
    return threads


class Package:
    """An open dictionary package; made by vorlex.open().

    Its methods may be called from several threads at once. close() (or the
    end of a with block) releases it: calls already running in other threads
    and word iterators keep what they read from open until they end; calls
    made after it raise ValueError, as a closed file's do.
    """

    def __init__(self, native, name, path=None, threads=0):
        self._native = native
        self._name = name
        self._path = path  # None for bytes and file objects
        self._info = None
        self._closed = False
        native.set_threads(threads)

    @property
    def threads(self):
        """How many threads inflate the blocks in the calls that read them
        (test(), extract(), part(), open_part(), words()), the calling
        thread among them, as `vorlex -T` counts them: 1 inflates on the
        calling thread alone; 0, the default, one thread per processor the
        process may use. A count above the processors is used as given.
        Each call takes the count set when it begins; the output is the same
        at every count. An int from 0 to 1024."""
        self._check_open()
        return self._native.threads()

    @threads.setter
    def threads(self, threads):
        threads = _thread_count("threads", threads)
        self._check_open()
        self._native.set_threads(threads)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __repr__(self):
        return "<vorlex.Package name=%r%s>" % (self._name, " closed" if self._closed else "")

    @property
    def name(self):
        """The package's path as given to open(), or the name it stands by."""
        return self._name

    @property
    def closed(self):
        """True once close() was called."""
        return self._closed

    def close(self):
        """Closes the package; calling it again does nothing."""
        self._closed = True
        self._native.close()

    def _check_open(self):
        if self._closed:
            raise ValueError("I/O operation on closed package")

    @property
    def info(self):
        """What `vorlex -l --json` prints for the package, as a dict.

        The keys: package, ok, format_version, header_layout, unpacked_size,
        block_size, block_count, stored_size, ratio, xml_offset, xml_size,
        parts (a list of dicts with name, "da0" to "da3", offset and size)
        and, where the XML root element gives them, name and languages.
        Nothing is inflated. A package whose blocks or XML section run past
        the file's end raises BadPackage (kind "truncated_package"), as -l
        refuses it.
        """
        self._check_open()
        if self._info is None:
            info = _checked(self._native.info(), self._path)
            self._info = {"package": self._name, "ok": True, **info}
        return dict(self._info)

    def xml(self):
        """The XML description as str ("" when the package has none).

        Its declaration names UTF-8, as `vorlex -p xml` writes it; xml_bytes()
        gives it in other sets.
        """
        self._check_open()
        text, error, _ = self._native.xml("UTF-8", False)
        _checked((None, error), self._path)
        return text.decode("utf-8")

    def xml_bytes(self, charset="UTF-8", strict=False):
        """The XML description in charset, labelled with it, as bytes.

        What `vorlex -e SET -p xml` writes (b"" when the package has none).
        charset is any name codecs.lookup() or the system's iconv knows
        (UnknownCharset, a LookupError, if neither does) of a set that writes
        ASCII as itself (UnsuitableCharset, a ValueError, for one such as
        UTF-16). Characters the set lacks are replaced and counted in a
        LostCharactersWarning; with strict they raise CharactersLost
        (kind "xml_characters_lost") instead.
        """
        self._check_open()
        iconv_name = _charset("xml_bytes", charset)
        strict = _flag("xml_bytes", "strict", strict)
        text, error, losses = self._native.xml(iconv_name, strict)
        _checked(_charset_named((None, error), iconv_name, charset), self._path)
        _warn_losses(self._name, charset, losses)
        return text

    def part(self, part, progress=None):
        """Data part part as bytes, byte for byte as stored.

        part is its name, "da0" to "da3", as the tool and info["parts"] name
        them, or its number, 0 to 3. Another name or number raises
        ValueError; another type TypeError. The part is inflated into the
        bytes returned, which hold it whole; to read a long one a piece at a
        time, use open_part(). progress, as test() takes it, follows the
        part's bytes.
        """
        number = _part_number("part", part)
        self._check_open()
        return _checked(self._native.part(number, progress), self._path)

    def open_part(self, part):
        """Data part part ("da0" to "da3", or 0 to 3) as a binary file
        object, read as it is inflated.

        Returns a PartReader (an io.BufferedIOBase, and a context manager),
        whose reads wait for the inflation: memory stays the same however
        long the part is, while read() with no size makes one bytes of the
        rest at once. A damaged block raises BadPackage from the read that
        meets it, and from every read after it. Closing it (or dropping it)
        stops the inflation. It reads on after the package is closed.
        """
        number = _part_number("open_part", part)
        self._check_open()
        return PartReader(_checked(self._native.open_part(number), self._path),
                          _PART_NAMES[number], self._path)

    def words(self):
        """The word list's words (data part da3), as str, in order.

        They are read as the loop asks for them: memory stays the same
        however long the list is. A damaged block raises BadPackage at the
        word where it is met, after every word before it was given, and
        again on every later next(); the iterator stops only at the list's
        real end. Threads may share the iterator: each word goes to one of
        them, in order. Ctrl-C while it waits for words raises
        KeyboardInterrupt; iterating on goes on from where it was.
        """
        self._check_open()
        path = self._path

        def raise_error(error):
            raise _error(error, path)

        return _checked(self._native.words(raise_error), path)

    def test(self, progress=None):
        """Reads and checks the whole package, as `vorlex -t` does.

        Returns None; raises BadPackage (or, when the system fails to read,
        an OSError subclass) at the first fault. progress, when given, is
        called as progress(done, total) with the data parts' bytes read so
        far and in all, as the tool's progress bar counts them: with done 0
        at the start, with done equal to total at the end when every part
        was read whole, and at most every 0.1 s between, done never going
        back; it is called on the calling thread with the GIL held. An
        exception it raises stops the call, which raises it. So does Ctrl-C
        (KeyboardInterrupt), within a fraction of a second::

            with tqdm.tqdm(unit="B", unit_scale=True) as bar:
                def progress(done, total):
                    bar.total = total
                    bar.update(done - bar.n)
                package.test(progress=progress)
        """
        self._check_open()
        _checked((None, self._native.test(progress)), self._path)

    def extract(self, directory, raw=False, force=False, charset="UTF-8", strict=False,
                progress=None):
        """Does what `vorlex -d directory PACKAGE` does.

        Makes directory (str or os.PathLike, and its missing parents) and
        unpacks the package into a new directory in it named after the
        package's file name less its last extension ("en-ru.v1.dic" gives
        "en-ru.v1"): NAME.xml and NAME.da0 to NAME.da3, the word list as
        text unless raw. With force an existing directory of that name is
        used, the package's output names in it removed first; without,
        one raises FileExistsError (kind "directory_exists"). A directory
        that cannot be made or written raises the OSError subclass of the
        system's error (PermissionError, NotADirectoryError...) whose
        filename is the path it concerns. Another extraction into the same
        directory meanwhile raises an OSError of errno EBUSY (kind
        "directory_in_use"). charset (any name codecs.lookup() or iconv
        knows) is the set of the XML file and the word list's texts;
        characters it lacks are replaced and counted in a
        LostCharactersWarning, or with strict fail the extraction as
        `vorlex --strict` does (CharactersLost, kind "xml_characters_lost"
        or "word_characters_lost", the files left as after any failure).
        Returns the directory made.

        progress is called as test() calls it. Stopped by it or by Ctrl-C,
        the extraction leaves what an interrupted `vorlex` run leaves: the
        files written so far, a data part cut where it stopped, and no
        temporary file.
        """
        if not isinstance(directory, (str, bytes, os.PathLike)):
            raise _type_error("extract", "directory", "str or os.PathLike", directory)
        raw = _flag("extract", "raw", raw)
        force = _flag("extract", "force", force)
        iconv_name = _charset("extract", charset)
        strict = _flag("extract", "strict", strict)
        self._check_open()
        parent = os.fspath(directory)
        made, error, losses = self._native.extract(os.fsencode(parent), raw, force, iconv_name,
                                                   strict, progress)
        _checked(_charset_named((None, error), iconv_name, charset), self._path,
                 os.fsdecode(parent))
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

    def __init__(self, native, name, path=None):
        super().__init__()
        self._native = native
        self._path = path  # the package's, named by a failure to read it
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
        _checked((None, error), self._path)
        return data

    def read1(self, size=-1):
        self._check_open()
        data, error = self._native.read(1 << 16 if size is None or size < 0 else size, False)
        _checked((None, error), self._path)
        return data

    def readinto(self, buffer):
        self._check_open()
        count, error = self._native.readinto(buffer, True)
        _checked((None, error), self._path)
        return count

    def readinto1(self, buffer):
        self._check_open()
        count, error = self._native.readinto(buffer, False)
        _checked((None, error), self._path)
        return count

    def close(self):
        if not self.closed:
            self._native.close()
        super().close()
