#!/usr/bin/env bash
# Checks the installed package from outside the source tree: installs the build into a
# fresh prefix whose path has spaces (twice, as a reinstall does), builds the embedding
# example and a Designer-saved form against that prefix alone, runs them on the
# offscreen platform, loads the installed Designer plugin, checks that the library, the
# pkg-config file and the plugin lie in folders that agree as Qt's own do, builds with
# pkg-config (run through an rpath and through LD_LIBRARY_PATH), and checks that a consumer
# without Qt 6 gets CMake's message about Qt6.
#
# Usage: package_check.sh BUILD_DIR SOURCE_DIR [extra compiler and linker flags]
set -euo pipefail

build=$(realpath "$1")
source=$(realpath "$2")
flags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/installed yearcal"
export QT_QPA_PLATFORM=offscreen

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
cmake --install "$build" --prefix "$prefix" >/dev/null

# Only the prefix: no path into the build or the source tree.
consumer() {
    local name=$1 dir=$2
    shift 2
    cmake -S "$dir" -B "$work/$name" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" "$@" >"$work/$name.log" 2>&1 ||
        fail "configuring $name: $(cat "$work/$name.log")"
    cmake --build "$work/$name" -j "$(nproc)" >>"$work/$name.log" 2>&1 ||
        fail "building $name: $(cat "$work/$name.log")"
}

consumer embedding "$source/examples/embedding"
output=$("$work/embedding/yearcal-embedding" --quit-after 300) ||
    fail "the embedding example failed: $output"
[[ $output =~ ^first\ calendar\ ([0-9]+)x([0-9]+),\ second\ calendar\ ([0-9]+)x([0-9]+)$ ]] ||
    fail "the embedding example printed: $output"
for size in "${BASH_REMATCH[@]:1}"; do
    [ "$size" -gt 0 ] || fail "a calendar of the embedding example did not size itself: $output"
done

# The library's folder holds the pkg-config file, and the Designer plugin lies in
# designer/ of Qt's plugin folder placed relative to it as Qt's own is to Qt's library
# folder (qt6/plugins on Debian).
library=$(find "$prefix" -name 'libyearcal.so.*' -type f)
[ "$(wc -l <<<"$library")" = 1 ] && [ -n "$library" ] || fail "not one libyearcal under $prefix"
libdir=$(dirname "$library")
# Programs load the library by the number of its binary interface.
soname=$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = libyearcal.so.2 ] || fail "the library's SONAME is $soname, not libyearcal.so.2"
qtpaths=$(command -v qtpaths6 || command -v qtpaths || echo /usr/lib/qt6/bin/qtpaths)
qt_plugins=$(realpath --relative-to="$("$qtpaths" --query QT_INSTALL_LIBS)" \
    "$("$qtpaths" --query QT_INSTALL_PLUGINS)")
plugin="$libdir/$qt_plugins/designer/libyearcal-designer.so"
[ -f "$plugin" ] || fail "no Designer plugin at $plugin: $(find "$prefix" -name '*designer*')"

consumer package "$source/tests/package"
"$work/package/package-check" "$plugin"

# pkg-config, for programs built without CMake.
export PKG_CONFIG_PATH="$libdir/pkgconfig"
[ "$(pkg-config --modversion yearcal)" = "1.1.0" ] || fail "pkg-config version"
# pkg-config escapes the spaces of the prefix for a shell, so its words go through eval.
pc_libdir=$(eval "printf '%s' $(pkg-config --variable=libdir yearcal)")
[ "$pc_libdir" -ef "$libdir" ] || fail "pkg-config's libdir $pc_libdir is not $libdir"
cat >"$work/pc.cpp" <<'CPP'
#include <yearcal/YearCal.h>
int main() { return TVkYearCal::staticMetaObject.className() == nullptr; }
CPP
pc_flags=$(pkg-config --cflags --libs yearcal)
eval "c++ \$flags \"\$work/pc.cpp\" -o \"\$work/pc\" $pc_flags" || fail "building with pkg-config"
# At run time the program finds the library through LD_LIBRARY_PATH, or an rpath.
LD_LIBRARY_PATH="$pc_libdir" "$work/pc" ||
    fail "running the pkg-config build with LD_LIBRARY_PATH"
eval "c++ \$flags \"\$work/pc.cpp\" -o \"\$work/pc-rpath\" $pc_flags -Wl,-rpath,\"\$pc_libdir\"" ||
    fail "building with an rpath"
"$work/pc-rpath" || fail "running the pkg-config build with an rpath"

# What a program sees: the calendar's interface and nothing else. Each snippet compiles
# only where the name it uses is visible; the first uses the interface and must build,
# the others reach for what stays inside the library and must not.
interface_program() {
    printf '#include <yearcal/YearCal.h>\nint main() {\n    TVkYearCal calendar;\n    %s\n}\n' "$1" \
        >"$work/interface.cpp"
    eval "c++ \$flags -fsyntax-only \"\$work/interface.cpp\" $(pkg-config --cflags yearcal)" \
        >"$work/interface.log" 2>&1
}
interface_program 'TDateTime day = EncodeDate(2027, 3, 10); std::uint16_t y, m, d;
    DecodeDate(day, y, m, d); calendar.MarkDays(FromQDate(QDate(2027, 1, 1)), day, clYellow);
    ErrorReporting::SetReceiver([](const QString&) {}); (void)ToQDate(day);
    (void)ToQColor(clWindow, calendar.palette()); calendar.SetFont(calendar.Font());
    TMouseButton button = mbLeft; TShiftState shift = ssShift; (void)button; (void)shift;
    static_assert(sizeof(TVkYearCal) == sizeof(TGraphicControl) + sizeof(void*));
    return calendar.Year() == 1996 ? 0 : 1;' ||
    fail "a program using the calendar's interface does not build: $(cat "$work/interface.log")"
hidden=(
    'return Date() > 0;'
    'return IntToStr(5).size();'
    'return DaysPerMonth[2];'
    'return WeekDayLetters[0];'
    'return DayOfWeek(5);'
    'SetTodaySource(nullptr);'
    'return calendar.RowHeight();'
    'return calendar.Geometry().RowHeight;'
    'return calendar.PaintCount();'
    'return calendar.Surface().width();'
    'calendar.SetDeviceOverride(nullptr);'
    'return calendar.TodayYear();'
    'yearcal::TCanvas* canvas = calendar.Canvas(); (void)canvas;'
    'TCanvas* canvas = nullptr; (void)canvas;'
    'TPoint point; (void)point;'
    'ErrorReporting::Guard([] {});'
)
for use in "${hidden[@]}"; do
    if interface_program "$use"; then
        fail "a program sees what the library keeps inside: $use"
    fi
done

# Without Qt 6 the package says so through CMake, not with a link error.
if cmake -S "$source/examples/embedding" -B "$work/noqt" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=TRUE >"$work/noqt.log" 2>&1; then
    fail "configuring without Qt 6 succeeded"
fi
grep -q "Qt6" "$work/noqt.log" || fail "no word of Qt6 without Qt 6: $(cat "$work/noqt.log")"

echo "package_check: 1 passed, 0 failed"
