#!/usr/bin/env bash
# Compares the size of the qingribu executable with the Brotli streams it carries: everything
# beyond the streams is code and tables, and should stay within 2 MB.
#
#   bench/exe-size.bench.sh <qingribu executable> [<libqingribu_assets.a>]
#
# The streams' total is read from the symbol sizes of the asset library (kStream*), by default
# the one in the same CMake build folder as the executable (<build>/build/libqingribu_assets.a).
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 <qingribu executable> [<libqingribu_assets.a>]" >&2
  exit 2
fi
exe=$1
[[ -f $exe ]] || { echo "$0: no executable at $exe" >&2; exit 2; }

if [[ $# -eq 2 ]]; then
  assets=$2
else
  # Walk up from the executable to the build folder that holds the asset library.
  dir=$(cd "$(dirname "$exe")" && pwd)
  assets=
  while [[ $dir != / ]]; do
    if [[ -f $dir/build/libqingribu_assets.a ]]; then assets=$dir/build/libqingribu_assets.a; break; fi
    dir=$(dirname "$dir")
  done
  [[ -n $assets ]] || { echo "$0: libqingribu_assets.a not found above $exe; pass it" >&2; exit 2; }
fi

stream_bytes=0
stream_count=0
while read -r _ size _ name; do
  if [[ $name =~ kStream[0-9]+ ]]; then
    stream_bytes=$((stream_bytes + 16#$size))
    stream_count=$((stream_count + 1))
  fi
done < <(nm -S --defined-only "$assets" 2>/dev/null)
[[ $stream_count -gt 0 ]] || { echo "$0: no streams found in $assets" >&2; exit 2; }

exe_bytes=$(stat -c %s "$exe")
stripped=$(mktemp)
trap 'rm -f "$stripped"' EXIT
strip -o "$stripped" "$exe"
stripped_bytes=$(stat -c %s "$stripped")
limit=$((stream_bytes + 2 * 1024 * 1024))

mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1048576 }'; }
printf '%-28s %12d  (%s)\n' "Brotli streams ($stream_count)" "$stream_bytes" "$(mb "$stream_bytes")"
printf '%-28s %12d  (%s, streams + %s)\n' "executable as built" "$exe_bytes" "$(mb "$exe_bytes")" \
  "$(mb $((exe_bytes - stream_bytes)))"
printf '%-28s %12d  (%s, streams + %s)\n' "executable stripped" "$stripped_bytes" \
  "$(mb "$stripped_bytes")" "$(mb $((stripped_bytes - stream_bytes)))"
printf '%-28s %12d  (streams + 2 MB)\n' "goal" "$limit"
if ((exe_bytes <= limit)); then
  echo "within the goal"
else
  echo "over the goal by $((exe_bytes - limit)) bytes"
  exit 1
fi
