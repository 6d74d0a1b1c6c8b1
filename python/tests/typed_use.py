"""A program using the vorlex module as its stubs describe it, which mypy
--strict checks (the test python_types); it is not run."""

import pathlib
import warnings

import vorlex


def show(progress_done: int, total: int) -> None:
    print(f"{progress_done}/{total}")


def use(path: pathlib.Path) -> list[str]:
    try:
        with vorlex.open(path) as package:
            blocks: int = package.info["block_count"]
            text: str = package.xml()
            labelled: bytes = package.xml_bytes("cp1251", strict=True)
            first: bytes = package.part("da0") + package.part(1)
            with package.open_part("da3") as stream:
                head: bytes = stream.read(16)
            package.test(progress=show)
            made: str = package.extract(path.parent, force=True, charset="koi8_r",
                                        progress=None)
            name: str = package.name
            closed: bool = package.closed
            words = [word.upper() for word in package.words()]
            print(blocks, text, labelled, first, head, made, name, closed)
            return words
    except vorlex.BadPackage as bad:
        where: str | None = bad.part
        block: int | None = bad.block
        print(where, block, bad.kind, bad.message)
    except FileNotFoundError as missing:
        print(missing.filename)
    except vorlex.UnknownCharset as unknown:
        print(unknown.kind)
    except vorlex.Error as error:
        code: int = error.code
        print(error.kind, error.message, code)
    with warnings.catch_warnings(record=True) as caught:
        vorlex.open(path.read_bytes(), name="words.dic").xml_bytes("latin_1")
    for warning in caught:
        if isinstance(warning.message, vorlex.LostCharactersWarning):
            print(warning.message.xml_characters_lost)
    return []
