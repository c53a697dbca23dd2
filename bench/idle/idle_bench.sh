#!/bin/sh
# Idle CPU of the real program: `vireo demo` headless at 60 frames per second of real time
# for VIREO_IDLE_SECONDS (default 10) against its loopback server, once with a 10,000-item
# catalogue (20 categories of 500 items, copies of the demo's items with their covers) and
# once with the 16-item demo. CPU time (user + system, from /usr/bin/time) over wall time is
# the share of one core each run used; the ratio of the two is the cost of a large catalogue
# on a frame where nothing changes. Goals: the large catalogue idles under 5% of a core and
# within 2x of the demo; the script fails when one is missed.
set -eu

vireo='@VIREO_PROGRAM@'
demo='@VIREO_DEMO_SERVED@'
seconds=${VIREO_IDLE_SECONDS:-10}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

mkdir -p "$tmp/large"
ln -s "$demo/covers" "$tmp/large/covers"
jq '.categories[0] as $category | [.categories[].items[]] as $items |
    {categories: [range(20) as $c | $category | .name = "category\($c)" |
       .items = [range(500) as $i | $items[$i % ($items | length)] |
                 .name = "category\($c)_item\($i)"]]}' \
  "$demo/catalogue.json" >"$tmp/large/catalogue.json"

# Prints the share of a core (user + system over wall time) of one idle run.
core_share() {
  /usr/bin/time -f '%U %S %e' -o "$tmp/time-$1" \
    "$vireo" demo --content "$2" --data-dir "$tmp/data-$1" --seconds "$seconds" \
    --log-level error >"$tmp/out-$1" 2>&1 || { cat "$tmp/out-$1" >&2; exit 1; }
  awk '{ printf "%.4f", ($1 + $2) / $3 }' "$tmp/time-$1"
}

large=$(core_share large "$tmp/large")
small=$(core_share demo "$demo")
awk -v large="$large" -v small="$small" -v seconds="$seconds" 'BEGIN {
  ratio = small > 0 ? large / small : 0
  printf "idle %d s, 10,000 items: %.1f%% of a core\n", seconds, large * 100
  printf "idle %d s, 16-item demo:  %.1f%% of a core\n", seconds, small * 100
  printf "ratio 10,000 items / demo: %.2fx (goals: under 5%% of a core, within 2x)\n", ratio
  exit (large < 0.05 && ratio <= 2.0) ? 0 : 1
}'
