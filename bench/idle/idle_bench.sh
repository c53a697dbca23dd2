#!/bin/sh
# Idle CPU of the real program: `vireo demo` headless at 60 frames per second of real time
# against its loopback server, with a 10,000-item catalogue (20 categories of 500 items,
# copies of the demo's items with their covers) and with the 16-item demo. Each catalogue
# runs twice, for VIREO_STARTUP_SECONDS (default 4: start-up, lists filled) and for that
# plus VIREO_IDLE_SECONDS (default 10); /usr/bin/time gives each run's CPU time (user +
# system) and wall time, and the differences between the two runs are the idle seconds
# alone, without start-up and shutdown. Printed: each run's whole share of a core, each
# catalogue's idle share and the ratio of the two idle shares. Goals: the large catalogue
# idles under 5% of a core and within 2x of the demo, or within half a percent of a core of
# it (CPU time is read in 10 ms ticks, so below a percent of a core the ratio is mostly
# noise); the script fails when one is missed.
set -eu

vireo='@VIREO_PROGRAM@'
demo='@VIREO_DEMO_SERVED@'
startup=${VIREO_STARTUP_SECONDS:-4}
idle=${VIREO_IDLE_SECONDS:-10}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

mkdir -p "$tmp/large"
ln -s "$demo/covers" "$tmp/large/covers"
jq '.categories[0] as $category | [.categories[].items[]] as $items |
    {categories: [range(20) as $c | $category | .name = "category\($c)" |
       .items = [range(500) as $i | $items[$i % ($items | length)] |
                 .name = "category\($c)_item\($i)"]]}' \
  "$demo/catalogue.json" >"$tmp/large/catalogue.json"

# Runs a catalogue for the given seconds; prints "CPU-seconds wall-seconds".
run() {
  /usr/bin/time -f '%U %S %e' -o "$tmp/time" \
    "$vireo" demo --headless --content "$2" --data-dir "$tmp/data-$1-$3" --seconds "$3" \
    --log-level error >"$tmp/out" 2>&1 || { cat "$tmp/out" >&2; exit 1; }
  awk '{ printf "%.3f %.3f", $1 + $2, $3 }' "$tmp/time"
}

# Prints a catalogue's short and long runs and its idle share of a core.
measure() {
  short=$(run "$1" "$2" "$startup")
  long=$(run "$1" "$2" $((startup + idle)))
  echo "$short $long" | awk -v what="$3" '{
    printf "%s: %.2f s CPU in %.2f s, then %.2f s CPU in %.2f s\n", what, $1, $2, $3, $4 >>runs
    printf "%.5f", ($3 - $1) / ($4 - $2) }' runs="$tmp/runs"
}

large=$(measure large "$tmp/large" "10,000 items")
small=$(measure demo "$demo" "16-item demo")
cat "$tmp/runs"
awk -v large="$large" -v small="$small" -v seconds="$idle" 'BEGIN {
  ratio = small > 0 ? large / small : 0
  printf "idle %d s, 10,000 items: %.2f%% of a core\n", seconds, large * 100
  printf "idle %d s, 16-item demo:  %.2f%% of a core\n", seconds, small * 100
  printf "ratio 10,000 items / demo: %.2fx (goals: under 5%% of a core, within 2x or 0.5%% of a core)\n", ratio
  exit (large < 0.05 && (ratio <= 2.0 || large - small <= 0.005)) ? 0 : 1
}'
