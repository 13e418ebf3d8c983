#!/bin/sh
# Installs the build into a temporary prefix and checks that the app lies in the prefix's bin folder, its
# shared core and its modules side by side in the app's library folder, and that they (each module that links
# the core) find each other there,
# not in the build tree, through run paths with no empty entry:
# check-install.sh BUILD_DIR INSTALL_SUBDIR MODULE_FILE BIN_SUBDIR [OTHER_MODULE_FILE...]
set -eu
build=$1
subdir=$2
module=$3
bindir=$4
shift 4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
dir="$prefix/$subdir"
[ -e "$prefix/$bindir/artist-app" ] || { echo "missing in the installation: $bindir/artist-app"; exit 1; }
for file in libartist-core.so "$module" "$@"; do
    [ -e "$dir/$file" ] || { echo "missing in the installation: $file"; exit 1; }
    if ldd "$dir/$file" | grep -q 'not found'; then
        echo "$file misses libraries: $(ldd "$dir/$file" | grep 'not found')"
        exit 1
    fi
done
for file in "$prefix/$bindir/artist-app" "$dir/$module" "$@"; do
    case $file in /*) ;; *) file="$dir/$file" ;; esac
    found=$(ldd "$file" | sed -n 's/.*libartist-core.so => \(.*\) (0x.*/\1/p')
    # An extra module that does not link the core has nothing to find.
    if [ -z "$found" ] && [ "$file" != "$prefix/$bindir/artist-app" ] && [ "$file" != "$dir/$module" ]; then
        continue
    fi
    if [ -z "$found" ] || [ "$(readlink -f "$found")" != "$(readlink -f "$dir/libartist-core.so")" ]; then
        echo "$file does not find the installed core: ${found:-nothing}"
        exit 1
    fi
done
sh "$(dirname "$0")/check-run-paths.sh" "$prefix"
# The installed app starts (and ends at once, with its help text).
QT_QPA_PLATFORM=offscreen "$prefix/$bindir/artist-app" --help >/dev/null
echo "installation in $subdir is complete"
