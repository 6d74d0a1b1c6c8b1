"""The module as installed, from the build tree, a wheel or the .deb alike:
its files beside it and the distribution metadata importlib.metadata finds."""

import importlib.metadata
import pathlib

import pytest

import vorlex

SOURCE_PACKAGE = pathlib.Path(__file__).resolve().parent.parent / "vorlex"
PYPROJECT = SOURCE_PACKAGE.parent.parent / "pyproject.toml"
INSTALLED_PACKAGE = pathlib.Path(vorlex.__file__).resolve().parent


def shipped_sources():
    return sorted(path.name for path in SOURCE_PACKAGE.iterdir()
                  if path.suffix in (".py", ".pyi") or path.name == "py.typed")


def test_imported_copy_is_not_the_source():
    assert INSTALLED_PACKAGE != SOURCE_PACKAGE.resolve()


@pytest.mark.parametrize("name", shipped_sources())
def test_source_file_installed_as_it_is(name):
    assert (INSTALLED_PACKAGE / name).read_bytes() == (SOURCE_PACKAGE / name).read_bytes()


def test_version_is_the_native_modules():
    assert importlib.metadata.version("vorlex") == vorlex.__version__


def test_metadata_belongs_to_the_imported_copy():
    distribution = importlib.metadata.distribution("vorlex")
    located = pathlib.Path(distribution.locate_file("vorlex/__init__.py")).resolve()
    assert located == INSTALLED_PACKAGE / "__init__.py"
    assert distribution.read_text("top_level.txt").split() == ["vorlex"]


@pytest.mark.parametrize("field, value", [
    ("Name", lambda project: [project["name"]]),
    ("Summary", lambda project: [project["description"]]),
    ("License", lambda project: [project["license"]["text"]]),
    ("Requires-Python", lambda project: [project["requires-python"]]),
    ("Classifier", lambda project: project["classifiers"]),
])
def test_metadata_field_from_pyproject(field, value):
    tomllib = pytest.importorskip("tomllib")
    with open(PYPROJECT, "rb") as file:
        project = tomllib.load(file)["project"]
    assert importlib.metadata.metadata("vorlex").get_all(field) == value(project)
