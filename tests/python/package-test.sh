#!/usr/bin/env bash
# `python3 -m build --no-isolation --wheel` and `pip install` of that wheel: the package
# builds from the checkout offline, installs into a virtual environment made with
# --system-site-packages, and imports from there with the project's version.
#
#   package-test.sh PYTHON SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
python=$1 source=$2 build=$3 version=$4
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

"$python" -m venv --system-site-packages "$work/venv"
# The wheel reuses the test's own CMake build, so nothing is compiled twice; the
# setuptools build folder goes to the scratch directory, not into the checkout.
(cd "$source" && VANTOREL_CMAKE_BUILD_DIR=$build VANTOREL_SETUPTOOLS_BUILD=$work/setuptools \
  "$work/venv/bin/python" -m build --no-isolation --wheel --outdir "$work/dist" . >"$work/build.log" 2>&1) ||
  { cat "$work/build.log"; echo "FAIL: the wheel was not built"; exit 1; }
wheel=$(ls "$work"/dist/vantorel-"$version"-*.whl) || { echo "FAIL: no wheel vantorel-$version"; exit 1; }
"$work/venv/bin/pip" install --no-index --no-deps "$wheel" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: the wheel did not install"; exit 1; }
cd "$work"
got=$(env -u PYTHONPATH "$work/venv/bin/python" -c '
import vantorel, sys
assert vantorel.__file__.startswith(sys.prefix), vantorel.__file__
print(vantorel.__version__)
print(len(vantorel.run(generations=3)))')
[ "$got" = "$version
3" ] || { echo "FAIL: the installed package gave: $got"; exit 1; }
echo "installed vantorel $version from $(basename "$wheel")"
