#!/usr/bin/env bash
# Installs what is missing, builds, and starts Grafona.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target grafona
exec "$root/build/app/grafona" "$@"
