#!/usr/bin/env bash
# Checks the installed Python module from outside the source tree: installs the build into
# a fresh prefix whose path has spaces, imports `yearcal` from the prefix's site folder
# alone (never from the build), and runs the Python example there with a quit timer.
#
# Usage: package_check.sh BUILD_DIR SOURCE_DIR PYTHON SITE_DIR (relative to the prefix)
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
python=$3
site=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/installed yearcal"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
stubs="$prefix/$site/yearcal.pyi"
"$python" -c 'import ast, sys; ast.parse(open(sys.argv[1]).read())' "$stubs" ||
    fail "the type stubs $stubs are not Python"

cd "$work"
export PYTHONPATH="$prefix/$site"
module=$("$python" -c 'import yearcal; print(yearcal.__file__)') || fail "import yearcal failed"
[[ $module == "$prefix/$site/"* ]] || fail "yearcal was imported from $module"

cp "$source/examples/python/calendar_window.py" "$work/"
output=$("$python" "$work/calendar_window.py" --quit-after 300 2>&1) ||
    fail "the Python example failed: $output"
[[ $output == *"calendar 2027 shown"* ]] || fail "the Python example printed: $output"

echo "python package_check: 1 passed, 0 failed"
