#!/bin/sh
# Installs the Debian packages it needs when some are missing
# (tools/install-deps.sh), builds the installation kit
# (build/release/clientrte-*.tar.gz), unpacks it, builds the example clients
# against the unpacked kit and runs them, and starts the kit's launcher against
# the kit's stand-in interpreter.
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh kit || echo "kit.sh: going on without them; the build stops where it needs one"
cmake --workflow --preset release
kit=$(ls build/release/clientrte-*.tar.gz)
echo "== kit: $kit"
rm -rf build/kit build/kit-example
mkdir -p build/kit
tar -xzf "$kit" -C build/kit --strip-components=1
(cd build/kit && find . -type f | sort)
echo "== example clients (C++ and C) built against the kit"
cmake -S examples -B build/kit-example -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_PREFIX_PATH="$PWD/build/kit" >/dev/null
cmake --build build/kit-example >/dev/null
build/kit-example/clientrte_example
build/kit-example/clientrte_example_c
echo "== identification strings of the example client, by the kit's clientrte-what"
build/kit/bin/clientrte-what build/kit-example/clientrte_example
if [ -x build/kit/bin/qvtreg ]; then
    echo "== the kit's launcher starting the kit's stand-in interpreter"
    TMP="$PWD/build/kit-tmp"
    mkdir -p "$TMP"
    export TMP
    build/kit/bin/qvtreg --from-kit "argument with blanks"
fi
