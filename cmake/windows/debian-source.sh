#!/bin/sh
# Unpacks the Debian source package PACKAGE into DEST, through a private apt
# state in STATE whose deb-src entries repeat the machine's own Debian sources.
#   debian-source.sh PACKAGE DEST STATE
set -eu

package=$1 dest=$2 state=$3
mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/sources.list.d"
: > "$state/status"

# Each "Types: deb" stanza, and each "deb" line, again as deb-src.
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    sed -e 's/^Types:.*\bdeb\b.*/Types: deb-src/' "$file" > "$state/sources.list.d/$(basename "$file")"
done
if [ -f /etc/apt/sources.list ]; then
    sed -n -e 's/^deb\(  *\)/deb-src\1/p' /etc/apt/sources.list > "$state/sources.list"
else
    : > "$state/sources.list"
fi

apt_get() {
    apt-get -q \
        -o Dir::State="$state" -o Dir::State::Lists="$state/lists" \
        -o Dir::State::status="$state/status" -o Dir::Cache="$state/cache" \
        -o Dir::Etc::SourceList="$state/sources.list" \
        -o Dir::Etc::SourceParts="$state/sources.list.d" \
        -o APT::Sandbox::User="$(id -un)" -o Debug::NoLocking=1 "$@"
}

[ -f "$state/updated" ] || { apt_get update > "$state/update.log" && : > "$state/updated"; }

work=$(mktemp -d "$state/source.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt_get source "$package" > source.log)
rm -rf "$dest"
mv "$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$dest"
