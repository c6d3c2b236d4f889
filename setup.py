"""Builds the extension module vantorel._core with the project's CMake, for the Python
that runs this build, and packages it with the Python files of python/vantorel.

The version is the project's one version, read from the top CMakeLists.txt. Set
VANTOREL_CMAKE_BUILD_DIR to build in (or reuse) a given CMake build folder, and
VANTOREL_CMAKE_ARGS for more arguments to CMake's configure step, and
VANTOREL_SETUPTOOLS_BUILD for setuptools' own build folder (default build/python-package).
"""
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(\s*Vantorel\s+VERSION\s+([0-9][0-9.]*)", text)
    if not found:
        raise RuntimeError("CMakeLists.txt: no project(Vantorel VERSION ...) line")
    return found.group(1)


class CMakeBuild(build_ext):
    """Configures the project with only what the module needs and builds its target."""

    def build_extension(self, ext):
        build_dir = pathlib.Path(os.environ.get("VANTOREL_CMAKE_BUILD_DIR") or (pathlib.Path(self.build_temp) / "cmake"))
        build_dir.mkdir(parents=True, exist_ok=True)
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build_dir), "-G", "Ninja",
            f"-DPython_EXECUTABLE={sys.executable}",
            "-DVANTOREL_BUILD_APP=OFF", "-DVANTOREL_BUILD_BENCH=OFF", "-DBUILD_TESTING=OFF",
        ]
        if not os.environ.get("VANTOREL_CMAKE_BUILD_DIR"):
            configure.append("-DCMAKE_BUILD_TYPE=RelWithDebInfo")
        configure += shlex.split(os.environ.get("VANTOREL_CMAKE_ARGS", ""))
        if not (build_dir / "CMakeCache.txt").exists() or not os.environ.get("VANTOREL_CMAKE_BUILD_DIR"):
            subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "vantorel_python"], check=True)
        built = sorted((build_dir / "python" / "vantorel").glob("_core*.so"))
        if len(built) != 1:
            raise RuntimeError(f"expected one built module _core*.so in {build_dir}/python/vantorel, found {built}")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


SETUPTOOLS_BUILD = os.environ.get("VANTOREL_SETUPTOOLS_BUILD", "build/python-package")
os.makedirs(SETUPTOOLS_BUILD, exist_ok=True)

setup(
    version=project_version(),
    packages=["vantorel"],
    package_dir={"vantorel": "python/vantorel"},
    ext_modules=[Extension("vantorel._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # setuptools' folders stay out of CMake's default build folder, build/.
    options={"build": {"build_base": SETUPTOOLS_BUILD}, "egg_info": {"egg_base": SETUPTOOLS_BUILD}},
    zip_safe=False,
)
