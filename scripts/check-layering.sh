#!/bin/sh
# Includes run one way, downward: app/ -> delivery/ -> series/ -> composition/
# -> widgets/ -> settings/ -> platform/, the plain routines never reaching a
# window or widgets/. What differs between systems stays in platform/ (and in
# the recipient's tool, unpack/). Fails naming every line that breaks a rule.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
status=0
refuse() { # folder, pattern of headers it must not include
    if grep -rnE "#include \"($2)/" "$1" --include='*.cpp' --include='*.h'; then
        echo "^ $1/ may not include from: $2" >&2
        status=1
    fi
}
refuse platform 'app|widgets|composition|series|delivery|settings|unpack'
refuse settings 'app|widgets|composition|series|delivery'
refuse widgets 'app|composition|series|delivery'
refuse composition 'app|series|delivery'
refuse series 'app|delivery'
refuse delivery 'app'
# The plain routines of each subsystem never reach a window or a widget header.
for folder in platform settings composition series delivery; do
    for file in $(find "$folder" -name '*.cpp' -o -name '*.h' | grep -v '/u[A-Z][^/]*$'); do
        if grep -nE '#include "(widgets/|[a-z]+/u[A-Z])|#include <Q(Widget|Dialog|Label|ToolButton|ProgressBar)' "$file"; then
            echo "^ $file is a plain routine and may not include windows or widgets" >&2
            status=1
        fi
    done
done
# Only platform/ and unpack/ (and their tests) ask which system they run on,
# name the shell, or name a file of the program folder (comments aside).
sources=$(find app bench composition delivery docs series settings tests widgets \
    -path tests/platform -prune -o -path tests/unpack -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -print)
# shellcheck disable=SC2086
if grep -nE '_WIN32|Q_OS_[A-Z]|"(#!)?/bin/sh' $sources; then
    echo "^ only platform/ and unpack/ may depend on the system" >&2
    status=1
fi
# shellcheck disable=SC2086
if grep -nE '(AppDir|appDir(\(\))?) \+ u?"' $sources | grep -vE '^[^:]+:[0-9]+: *//'; then
    echo "^ files of the program folder are named in platform/ProgramFiles.h" >&2
    status=1
fi
exit $status
