#!/bin/sh
# Fails when a C++ file of the project differs from what .clang-format makes of it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
find app bench composition delivery docs platform series settings tests unpack widgets \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror
