# Sourced by the compare-* benches: races two whole jobs in turn and reports
# the spread of their wall and system (kernel) times and of the ratios.
# The caller sets RUNS and TMP (a scratch folder) and defines the two jobs as
# commands or functions.

# One run of "$@": prints its wall and system seconds (the system time of
# every process it waited for, so xargs' children count too).
timed_run() {
  (
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    t1=$(date +%s%N)
    # In this shell, not a pipeline's child, whose children are none.
    times >"$TMP/race-times"
    awk -v w=$(((t1 - t0) / 1000)) 'NR == 2 {
      split($2, t, /[ms]/); printf "%.3f %.3f\n", w / 1e6, t[1] * 60 + t[2] }' "$TMP/race-times"
  )
}

# min, median and max of the numbers on stdin, one a line.
spread() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f %.3f %.3f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }

# race LABEL OURS THEIRS [SETUP]: one untimed run of each (the files into the
# cache), then RUNS pairs, ours and theirs in turn so that both meet the same
# load on a shared machine; SETUP, when given, runs before every run. Prints
# the spread of each figure and of the ratios pair by pair, and sets
# RATIO_MEAN, RATIO_MAX (wall, ours/theirs), OURS_WALL, THEIRS_WALL (medians)
# and OURS_SYS_MAX.
race() {
  local label=$1 ours=$2 theirs=$3 setup=${4:-true} pairs=() run o v
  $setup
  $ours >/dev/null 2>&1
  $setup
  $theirs >/dev/null 2>&1
  for run in $(seq "$RUNS"); do
    $setup
    o=$(timed_run $ours) || exit 1
    $setup
    v=$(timed_run $theirs) || exit 1
    pairs+=("$o $v")
  done
  local table
  table=$(printf '%s\n' "${pairs[@]}")
  local ow os vw vs ratios sys_ratios
  ow=$(awk '{ print $1 }' <<<"$table" | spread)
  os=$(awk '{ print $2 }' <<<"$table" | spread)
  vw=$(awk '{ print $3 }' <<<"$table" | spread)
  vs=$(awk '{ print $4 }' <<<"$table" | spread)
  ratios=$(awk '{ print $1 / $3 }' <<<"$table" | spread)
  RATIO_MEAN=$(awk '{ s += $1 / $3 } END { printf "%.3f", s / NR }' <<<"$table")
  RATIO_MAX=${ratios##* }
  OURS_WALL=$(cut -d' ' -f2 <<<"$ow")
  THEIRS_WALL=$(cut -d' ' -f2 <<<"$vw")
  OURS_SYS_MAX=${os##* }
  echo "$label ($RUNS runs each, in turn; min median max, seconds):"
  echo "  wall   orvane-cli $ow   vips $vw"
  echo "  system orvane-cli $os   vips $vs"
  echo "  ratio orvane/vips wall: mean $RATIO_MEAN, min median max $ratios"
}
