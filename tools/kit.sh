#!/bin/sh
# Installs the Debian packages it needs when some are missing
# (tools/install-deps.sh), builds the installation kit
# (build/release/clientrte-*.tar.gz), unpacks it, builds the example clients
# against the unpacked kit and runs them, shows the identification strings, and
# starts the kit's launcher against the kit's stand-in interpreter, once as
# installed and once from a medium whose libraries need staging.
set -eu
cd "$(dirname "$0")/.."
if ! tools/install-deps.sh kit; then
    command -v cmake >/dev/null 2>&1 || exit 1
    echo "kit.sh: going on without them; the build stops where it needs one"
fi
cmake --workflow --preset release
kit=$(ls build/release/clientrte-*.tar.gz)
echo "== the kit $kit, unpacked in build/kit/: one file a line"
rm -rf build/kit build/kit-example build/kit-medium
mkdir -p build/kit
tar -xzf "$kit" -C build/kit --strip-components=1
(cd build/kit && find . -type f | sort)
echo "== the example clients (examples/, C++ then C) built against the kit: each line"
echo "   names a call of the library and shows what it gave"
cmake -S examples -B build/kit-example -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_PREFIX_PATH="$PWD/build/kit" >/dev/null
cmake --build build/kit-example >/dev/null
build/kit-example/clientrte_example
build/kit-example/clientrte_example_c
echo "== bin/clientrte-what on the C++ client: per linked module a line"
echo "   '<module> <compiler and flags>' and a line '<module> <source file> <build date>';"
echo "   veo401's third string, which names no module, is the line ' non-Unicode'"
build/kit/bin/clientrte-what build/kit-example/clientrte_example
echo "== bin/clientrte-what -s lib/libclientrte.a: the archive's first string only"
build/kit/bin/clientrte-what -s build/kit/lib/libclientrte.a
[ -x build/kit/bin/qvtreg ] || exit 0

TMP="$PWD/build/kit-tmp"
mkdir -p "$TMP"
export TMP
echo "== bin/qvtreg --from-kit \"argument with blanks\": the stand-in QVTRUN beside it prints"
echo "   the arguments it got (its own path first, then the caller's, then the four"
echo "   qvtreg adds) and LD_LIBRARY_PATH (the interpreter's directory first); the kit"
echo "   holds none of the interpreter's libraries, so nothing is staged"
build/kit/bin/qvtreg --from-kit "argument with blanks"

# A medium as the installation CD has it: the interpreter under install/, not
# beside the launcher, and its libraries only under upper-case names.
mkdir -p build/kit-medium/bin build/kit-medium/install
cp build/kit/bin/qvtreg build/kit-medium/bin/
cp build/kit/bin/QVTRUN build/kit-medium/install/
for name in WXWIN.SO LIBPERL.SO WX.SO GRID.SO; do
    : >"build/kit-medium/install/$name"
done
echo "== build/kit-medium/bin/qvtreg, with QVTRUN and WXWIN.SO, LIBPERL.SO, WX.SO, GRID.SO"
echo "   in build/kit-medium/install/: qvtreg takes ../install/QVTRUN and adds"
echo "   -installed_qvtrun_used; it links the libraries under their proper names in a"
echo "   new QVTLD* folder of TMP and adds --TmpLDPath with that folder, which also"
echo "   joins LD_LIBRARY_PATH; the stand-in lists the folder's links"
build/kit-medium/bin/qvtreg --from-kit | tee build/kit-medium/started.txt
staging=$(sed -n 's/^staging directory: //p' build/kit-medium/started.txt)
if [ -n "$staging" ]; then
    echo "== the launcher never removes its QVTLD* folder; this demo does: rm -r $staging"
    rm -r "$staging"
fi
