#!/bin/sh
# Fails when an ELF file under DIR has an empty entry in its RPATH or RUNPATH: the loader reads an empty entry
# as the current folder, so a library dropped where the app is started would be loaded in place of ours.
# check-run-paths.sh DIR
set -eu
dir=$1
find "$dir" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) -not -path '*/CMakeFiles/*' | {
    checked=0
    bad=0
    while IFS= read -r file; do
        [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
        checked=$((checked + 1))
        paths=$(readelf -d "$file" | sed -n 's/.*Library r[a-z]*path: \[\(.*\)\]$/[\1]/p')
        for path in $paths; do
            case "$path" in
            '[]' | '[:'* | *':]' | *'::'*)
                echo "$file: empty entry in its run path $path"
                bad=1
                ;;
            esac
        done
    done
    [ "$checked" -gt 0 ] || { echo "no ELF file under $dir"; exit 1; }
    [ "$bad" -eq 0 ] || exit 1
    echo "$checked ELF files under $dir: no empty run-path entry"
}
