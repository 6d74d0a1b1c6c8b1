"""Builds the vorlex module's native half with the project's own CMake.

The extension vorlex._vorlex is the CMake target vorlex_python, configured
for the interpreter running this build and put beside the package's Python
files; the rest of the metadata is in pyproject.toml. CMAKE_ARGS (split at
spaces) adds to CMake's arguments, and CMake itself reads
CMAKE_BUILD_PARALLEL_LEVEL and CMAKE_CXX_COMPILER_LAUNCHER from the
environment.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    """The version of the CMake project, the one place it is written."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"^project\(vorlex VERSION ([0-9]+(?:\.[0-9]+)*)\b", text, re.MULTILINE)
    if not match:
        sys.exit("setup.py: CMakeLists.txt has no project(vorlex VERSION ...)")
    return match.group(1)


class CMakeExtension(Extension):
    def __init__(self, name, target):
        super().__init__(name, sources=[])
        self.target = target


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        destination = Path(self.get_ext_fullpath(ext.name)).resolve()
        cmake_tree = Path(self.build_temp).resolve() / "cmake"
        cmake_tree.mkdir(parents=True, exist_ok=True)
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(cmake_tree), "-G", "Ninja",
            "-DCMAKE_BUILD_TYPE=Release",
            "-DVORLEX_PYTHON=ON",
            "-DVORLEX_BUILD_TESTS=OFF",
            # The module is built for this interpreter, a venv's included.
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        configure += [arg for arg in os.environ.get("CMAKE_ARGS", "").split(" ") if arg]
        build = ["cmake", "--build", str(cmake_tree), "--target", ext.target]
        if self.parallel:
            build += ["--parallel", str(self.parallel)]
        subprocess.run(configure, check=True)
        subprocess.run(build, check=True)

        # The target writes _vorlex<suffix> into the tree's package folder.
        built = sorted((cmake_tree / "python" / "vorlex").glob("_vorlex*.so"))
        if len(built) != 1:
            sys.exit(f"setup.py: expected one _vorlex*.so in {cmake_tree}/python/vorlex, found {built}")
        if built[0].name != destination.name:
            sys.exit(f"setup.py: CMake built {built[0].name} for another Python than "
                     f"{sys.executable}, which loads {destination.name}")
        destination.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], destination)


setup(
    version=project_version(),
    packages=["vorlex"],
    package_dir={"vorlex": "python/vorlex"},
    # Every .py of the package goes in as a module; these beside them.
    package_data={"vorlex": ["py.typed", "*.pyi"]},
    include_package_data=False,
    ext_modules=[CMakeExtension("vorlex._vorlex", target="vorlex_python")],
    cmdclass={"build_ext": CMakeBuild},
    # setuptools' own work (the CMake tree included) inside the project's
    # build folder, beside the CMake build's files rather than among them.
    options={"build": {"build_base": "build/setuptools"}},
    zip_safe=False,
)
