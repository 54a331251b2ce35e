#!/bin/sh
# Includes run one way, downward: app/ -> windows -> widgets/ -> plain libraries -> settings/.
# Fails naming every include that reaches up.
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
refuse settings 'app|widgets|composition|series|delivery'
refuse widgets 'app|composition|series|delivery'
refuse composition 'app|series|delivery'
refuse series 'app|delivery'
refuse delivery 'app'
# The plain routines of each subsystem never reach a window or a widget header.
for folder in settings composition series delivery; do
    for file in $(find "$folder" -name '*.cpp' -o -name '*.h' | grep -v '/u[A-Z][^/]*$'); do
        if grep -nE '#include "(widgets/|[a-z]+/u[A-Z])|#include <Q(Widget|Dialog|Label|ToolButton|ProgressBar)' "$file"; then
            echo "^ $file is a plain routine and may not include windows or widgets" >&2
            status=1
        fi
    done
done
exit $status
