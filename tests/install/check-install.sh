#!/bin/sh
# Installs the build into a temporary prefix and checks that the app, its shared core and the album module
# lie side by side and find each other there, not in the build tree, through run paths with no empty entry:
# check-install.sh BUILD_DIR INSTALL_SUBDIR MODULE_FILE [OTHER_MODULE_FILE...]
set -eu
build=$1
subdir=$2
module=$3
shift 3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
dir="$prefix/$subdir"
for file in artist-app libartist-core.so "$module" "$@"; do
    [ -e "$dir/$file" ] || { echo "missing in the installation: $file"; exit 1; }
    if ldd "$dir/$file" | grep -q 'not found'; then
        echo "$file misses libraries: $(ldd "$dir/$file" | grep 'not found')"
        exit 1
    fi
done
for file in artist-app "$module"; do
    core=$(ldd "$dir/$file" | grep 'libartist-core.so' || true)
    case "$core" in
    *"=> $dir/libartist-core.so"*) ;;
    *) echo "$file does not find the installed core: $core"; exit 1 ;;
    esac
done
sh "$(dirname "$0")/check-run-paths.sh" "$prefix"
# The installed app starts (and ends at once, with its help text).
QT_QPA_PLATFORM=offscreen "$dir/artist-app" --help >/dev/null
echo "installation in $subdir is complete"
