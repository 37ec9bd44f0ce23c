#!/usr/bin/env bash
# Times glyphmint-cli turning a folder of pictures (40 by default, 1 to 12
# megapixels, mostly JPEGs, a few PNGs) into icons of seven sizes (16, 20, 24,
# 32, 64, 128 and 256 at 32 bits) three ways: one run with -o, one run per
# picture one after another, and an ImageMagick convert loop doing the same
# (-define icon:auto-resize). The three take turns, one timed run each a round,
# their order rotating between rounds, so that a slow spell of a shared host
# does not fall on one of them only. Prints the median time, the CPU time and
# the peak memory of each, the ratios against the goals, and what else used
# the machine's cores while it measured (every process outside this benchmark,
# by CPU seconds). Checks that each icon of the -o run is byte for byte the
# one the separate run made. A benchmark to run by hand, not a test.
#
#   bench/batch_bench.sh
#
# Environment: BUILD_DIR_X64 (the 64-bit build, default build-x64/), RUNS
# (rounds, default 3), PICTURES (default 40), KEEP_FILES=1 to keep the
# pictures and icons. Installs GNU time and ImageMagick from Debian when they
# are missing; the CLI is built when it is missing.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR_X64="${BUILD_DIR_X64:-$ROOT/build-x64}"
RUNS="${RUNS:-3}"
COUNT="${PICTURES:-40}"
case "${1:-}" in
  -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
  "") ;;
  *) echo "batch_bench: unknown argument $1" >&2; exit 2 ;;
esac
SIZES="16,20,24,32,64,128,256"

. "$ROOT/scripts/host.sh"
native_build "$ROOT"
# The product, the 64-bit build.
MAIN_DIR="$BUILD_DIR_X64"
if [ ! -f "$MAIN_DIR/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$MAIN_DIR" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$native_toolchain" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$MAIN_DIR" -j2 --target glyphmint-cli -- --no-print-directory >/dev/null
CLI_EXE="$MAIN_DIR/glyphmint-cli.exe"
WINE="$native_wine"

need=()
[ -x /usr/bin/time ] || need+=(time)
# ImageMagick's own binary: a wrapper earlier in PATH would be timed with it.
[ -x /usr/bin/convert ] || need+=(imagemagick)
install_packages batch_bench "${need[@]}" || true
for tool in /usr/bin/time /usr/bin/convert; do
  [ -x "$tool" ] || { echo "batch_bench: $tool is needed (apt-get install -y time imagemagick)" >&2; exit 1; }
done
CONVERT=/usr/bin/convert

export BUILD_DIR="$MAIN_DIR"
. "$ROOT/bench/bench-wine.sh"
bench_wine batch-bench

# ---- What else runs ----------------------------------------------------------------
# The cores' busy time from start to end (/proc/stat), less what this script's
# processes used (their CPU time, which the shell has once it waited for them)
# and what the Wine processes of its prefix used, is the other work's. Each
# second the sampler also notes the CPU time of every process outside both, so
# the busiest other commands can be named (one that lived under a second may be
# missed there, never in the total), and the cores' busy time so far, so that
# each timed run gets the share the other work took while it ran.
cat >"$WORK/sampler.py" <<'PY'
import os, signal, sys, time
ours, prefix, out, timeline = int(sys.argv[1]), sys.argv[2].encode(), sys.argv[3], open(sys.argv[4], 'w')
tick = os.sysconf('SC_CLK_TCK')
def busy():
    with open('/proc/stat') as f:
        cpu = [int(v) for v in f.readline().split()[1:]]
    return (cpu[0] + cpu[1] + cpu[2] + cpu[5] + cpu[6]) / tick  # user nice system irq softirq
def stat(pid):
    with open(f'/proc/{pid}/stat', 'rb') as f:
        raw = f.read()
    name = raw[raw.index(b'(') + 1:raw.rindex(b')')].decode(errors='replace')
    rest = raw[raw.rindex(b')') + 2:].split()
    return name, int(rest[1]), int(rest[11]) + int(rest[12])  # comm, ppid, utime + stime
def descends(pid, table):
    for _ in range(64):
        if pid == ours: return True
        if pid <= 1 or pid not in table: return False
        pid = table[pid][1]
    return False
def in_prefix(pid):
    try:
        with open(f'/proc/{pid}/environ', 'rb') as f:
            return b'\0WINEPREFIX=' + prefix + b'\0' in b'\0' + f.read() + b'\0'
    except OSError:
        return False
last, kind, other, prefix_cpu, loads = {}, {}, {}, 0.0, []
start_wall, start_busy = time.time(), busy()
stop, first = False, True
def finish(*_):
    global stop
    stop = True
signal.signal(signal.SIGTERM, finish)
while True:
    table = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try: table[int(entry)] = stat(entry)
            except (OSError, ValueError, IndexError): pass
    for pid, (name, ppid, ticks) in table.items():
        prev = last.get(pid)
        if prev is None or prev[0] != name:
            # New since the last look (all its time is the measurement's), or it ran another program.
            kind[pid] = 'ours' if descends(pid, table) else 'prefix' if in_prefix(pid) else 'other'
            base = ticks if first and prev is None else prev[1] if prev else 0
        else:
            base = prev[1]
        last[pid] = (name, ticks)
        used = (ticks - base) / tick
        if used <= 0: continue
        if kind[pid] == 'prefix': prefix_cpu += used
        elif kind[pid] == 'other': other[name] = other.get(name, 0.0) + used
    with open('/proc/loadavg') as f: loads.append(float(f.read().split()[0]))
    timeline.write(f'{time.time():.2f} {busy():.2f} {prefix_cpu:.2f}\n'); timeline.flush()
    first = False
    if stop: break
    time.sleep(1)
with open(out, 'w') as f:
    f.write(f'{time.time() - start_wall:.1f} {busy() - start_busy:.1f} {prefix_cpu:.1f} {min(loads):.1f} {max(loads):.1f}\n')
    busiest = sorted(other.items(), key=lambda kv: -kv[1])[:8]
    f.write(', '.join(f'{name} {secs:.0f}' for name, secs in busiest if secs >= 1) or 'none above 1 CPU s')
    f.write('\n')
PY
/usr/bin/python3 "$WORK/sampler.py" $$ "$WINEPREFIX" "$WORK/others.txt" "$WORK/timeline.txt" &
SAMPLER=$!

# ---- The pictures -----------------------------------------------------------------
# Crops of one fractal plasma (photo-like detail, so the JPEGs are about as large
# as a camera's), 1 to 12 megapixels at 4:3, every third one upright, each its
# own colours; every seventh a PNG.
PICS="$WORK/pictures"
mkdir -p "$PICS"
echo "batch_bench: making $COUNT pictures" >&2
"$CONVERT" -seed 7 -size 4000x3000 plasma:fractal "$WORK/plasma.miff"
PICTURE_FILES=()
TOTAL_MP=0
for ((i = 0; i < COUNT; i++)); do
  read -r w h x y < <(awk -v i="$i" -v n="$COUNT" 'BEGIN {
    mp = (n > 1) ? 1 + 11 * i / (n - 1) : 12
    w = int(sqrt(mp * 1e6 * 4 / 3) + 0.5); if (w > 4000) w = 4000
    h = int(w * 3 / 4 + 0.5); if (h > 3000) h = 3000
    print w, h, int((4000 - w) * ((i * 37) % 100) / 100), int((3000 - h) * ((i * 53) % 100) / 100) }')
  ext=jpg; [ $((i % 7)) = 3 ] && ext=png
  rotate=0; [ $((i % 3)) = 1 ] && rotate=90
  file="$PICS/picture$(printf '%02d' "$i").$ext"
  "$CONVERT" "$WORK/plasma.miff" -crop "${w}x${h}+${x}+${y}" +repage -rotate "$rotate" \
    -modulate 100,100,$((60 + (i * 29) % 80)) -quality 90 "$file"
  PICTURE_FILES+=("$file")
  TOTAL_MP=$((TOTAL_MP + w * h))
done
rm -f "$WORK/plasma.miff"
PICTURE_BYTES="$(du -cb "${PICTURE_FILES[@]}" | tail -1 | cut -f1)"

# ---- The three ways ---------------------------------------------------------------
BATCH_OUT="$WORK/batch"; SEPARATE_OUT="$WORK/separate"; IM_OUT="$WORK/convert"
mkdir -p "$BATCH_OUT" "$SEPARATE_OUT" "$IM_OUT"
WIN_PICTURES=()
for file in "${PICTURE_FILES[@]}"; do WIN_PICTURES+=("$(winepath_of "$file")"); done

cat >"$WORK/separate.sh" <<'SH'
# One glyphmint-cli run per picture, one after another: wine cli outdir sizes pictures...
wine="$1" cli="$2" out="$3" sizes="$4"; shift 4
for picture; do
  name="${picture##*[\\/]}"; name="${name%.*}"
  "$wine" "$cli" "$picture" "$out\\$name.ico" -f "$sizes@32" || exit 1
done
SH
cat >"$WORK/convert.sh" <<'SH'
# ImageMagick, one convert per picture, one after another: convert outdir sizes pictures...
convert="$1" out="$2" sizes="$3"; shift 3
for picture; do
  name="${picture##*/}"; name="${name%.*}"
  "$convert" "$picture" -define icon:auto-resize="$sizes" "$out/$name.ico" || exit 1
done
SH

declare -A TIMES CPUS PEAKS
# time_once KEY command...: one timed run; its seconds, CPU seconds and peak memory noted.
time_once() {
  local key="$1"; shift
  if ! /usr/bin/time -f '%e %U %S %M' -o "$WORK/time.txt" "$@" >"$WORK/out.txt" 2>&1; then
    echo "batch_bench: $key failed:" >&2; cat "$WORK/out.txt" >&2; exit 1
  fi
  local secs user sys kb
  read -r secs user sys kb <"$WORK/time.txt"
  echo "$key $(date +%s.%N) $secs $user $sys" >>"$WORK/runs.txt"
  TIMES[$key]+="$secs "
  CPUS[$key]+="$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') "
  [ "$kb" -gt "${PEAKS[$key]:-0}" ] && PEAKS[$key]="$kb"
  return 0
}
run_way() {
  case "$1" in
    batch) time_once batch "$WINE" "$CLI_EXE" -o "$(winepath_of "$BATCH_OUT")" --force -f "$SIZES@32" "${WIN_PICTURES[@]}" ;;
    separate) time_once separate bash "$WORK/separate.sh" "$WINE" "$CLI_EXE" "$(winepath_of "$SEPARATE_OUT")" "$SIZES" \
      "${WIN_PICTURES[@]}" ;;
    convert) time_once convert bash "$WORK/convert.sh" "$CONVERT" "$IM_OUT" "$SIZES" "${PICTURE_FILES[@]}" ;;
  esac
}
median() { printf '%s\n' $1 | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# Once untimed, on two pictures each: Wine's and ImageMagick's files come back into the page cache.
"$WINE" "$CLI_EXE" -o "$(winepath_of "$BATCH_OUT")" --force -f "$SIZES@32" "${WIN_PICTURES[@]:0:2}" >/dev/null 2>&1 || true
"$CONVERT" "${PICTURE_FILES[0]}" -define icon:auto-resize="$SIZES" "$IM_OUT/warm.ico" && rm -f "$IM_OUT/warm.ico"

WAYS=(batch separate convert)
for ((round = 0; round < RUNS; round++)); do
  echo "batch_bench: round $((round + 1)) of $RUNS" >&2
  for ((k = 0; k < 3; k++)); do run_way "${WAYS[$(((round + k) % 3))]}"; done
done
kill -TERM "$SAMPLER"; wait "$SAMPLER" || true

# ---- Checks -----------------------------------------------------------------------
ico_count() { od -An -tu2 -j4 -N2 "$1" | tr -d ' '; }
differ=0
for file in "${PICTURE_FILES[@]}"; do
  name="${file##*/}"; name="${name%.*}"
  for out in "$BATCH_OUT" "$SEPARATE_OUT" "$IM_OUT"; do
    [ "$(ico_count "$out/$name.ico")" = 7 ] || { echo "batch_bench: $out/$name.ico does not hold 7 images" >&2; exit 1; }
  done
  cmp -s "$BATCH_OUT/$name.ico" "$SEPARATE_OUT/$name.ico" || differ=$((differ + 1))
done

# ---- Report -----------------------------------------------------------------------
B_S="$(median "${TIMES[batch]}")"; S_S="$(median "${TIMES[separate]}")"; I_S="$(median "${TIMES[convert]}")"
B_C="$(median "${CPUS[batch]}")"; S_C="$(median "${CPUS[separate]}")"; I_C="$(median "${CPUS[convert]}")"
B_KB="${PEAKS[batch]}"; S_KB="${PEAKS[separate]}"; I_KB="${PEAKS[convert]}"
CORES="$(nproc)"
mb() { awk -v k="$1" 'BEGIN {printf "%.0f MB", k / 1024}'; }
row() { printf '  %-46s %8.2f s %8.2f s  %9s\n' "$1" "$2" "$3" "$(mb "$4")"; }
echo "glyphmint-cli batch benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $CORES cores, $(uname -m)"
awk -v n="$COUNT" -v mp="$TOTAL_MP" -v b="$PICTURE_BYTES" 'BEGIN {
  printf "pictures: %d, 1 to 12 megapixels (%.0f in all), %.0f MB of files; every seventh a PNG, the rest JPEG\n", n, mp / 1e6, b / 1048576 }'
echo "icons: $SIZES pixels at 32 bits, 7 images each; $(basename "$WINE") $(basename "$CLI_EXE") from $(basename "$MAIN_DIR")"
echo "median of $RUNS rounds (each way once a round, the order rotating); CPU = user + system;"
echo "peak = GNU time's maximum resident set size, highest of the runs (a loop's: its largest single run)"
printf '  %-46s %10s %10s  %9s\n' "" "time" "CPU" "peak"
row "glyphmint-cli -o, one run" "$B_S" "$B_C" "$B_KB"
row "glyphmint-cli, $COUNT separate runs" "$S_S" "$S_C" "$S_KB"
row "$("$CONVERT" -version | head -1 | awk '{print $2, $3}') convert, $COUNT runs" "$I_S" "$I_C" "$I_KB"
awk -v b="$B_S" -v s="$S_S" -v i="$I_S" -v bk="$B_KB" -v sk="$S_KB" -v c="$CORES" 'BEGIN {
  printf "ratio -o run / separate runs: %.2f (goal at most 0.60)\n", b / s
  printf "ratio -o run / convert loop: %.2f (goal at most 0.25)\n", b / i
  printf "peak of the -o run / (largest single run x %d cores): %.2f (goal at most 2); / largest single run: %.2f\n",
    c, bk / (sk * c), bk / sk }'
paste <(printf '%s\n' ${TIMES[batch]}) <(printf '%s\n' ${TIMES[separate]}) <(printf '%s\n' ${TIMES[convert]}) |
  awk '{ printf "  round %d: -o %.1f s, separate %.1f s, convert %.1f s (%.2f, %.2f)\n", NR, $1, $2, $3, $1 / $2, $1 / $3 }'
if [ "$differ" = 0 ]; then
  echo "every icon of the -o run is byte for byte the one its separate run made"
else
  echo "batch_bench: $differ icons of the -o run differ from their separate run's" >&2
fi
# The children's CPU time as the shell counts it: every process of this script waited for.
# (times, a builtin, in this shell itself: in a pipeline it would count a subshell's.)
times >"$WORK/times.txt"
children_cpu="$(tail -1 "$WORK/times.txt" | awk '{ n = 0; for (i = 1; i <= 2; i++) { split($i, t, "m"); sub("s", "", t[2]); n += t[1] * 60 + t[2] } print n }')"
{ read -r wall busy prefix_cpu load_lo load_hi; read -r busiest; } <"$WORK/others.txt"
awk -v w="$wall" -v b="$busy" -v p="$prefix_cpu" -v c="$children_cpu" -v n="$CORES" -v lo="$load_lo" -v hi="$load_hi" 'BEGIN {
  o = b - c - p; if (o < 0) o = 0
  printf "other work on the machine while measuring (%.0f s): %.0f CPU s, on average %.2f of %d cores\n", w, o, o / w, n
  printf "  (this benchmark: %.0f CPU s; 1-minute load average %.1f to %.1f)\n", c + p, lo, hi }'
echo "  busiest other commands (CPU s, sampled each second): $busiest"
# Each timed run: the cores the other work used on average while it ran.
echo "  cores the other work used during each timed run:"
/usr/bin/python3 - "$WORK/timeline.txt" "$WORK/runs.txt" <<'PY'
import bisect, sys
samples = [tuple(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
times = [s[0] for s in samples]
def at(t, k):  # the k-th figure of the timeline at time t, linearly between samples
    i = min(max(bisect.bisect_left(times, t), 1), len(samples) - 1)
    (t0, *a), (t1, *b) = samples[i - 1], samples[i]
    f = (t - t0) / (t1 - t0) if t1 > t0 else 1.0
    return a[k] + (b[k] - a[k]) * max(0.0, min(1.0, f))
rows = {}
for line in open(sys.argv[2]):
    key, end, secs, user, sys_ = line.split()
    end, secs = float(end), float(secs)
    start = end - secs
    other = at(end, 0) - at(start, 0) - float(user) - float(sys_) - (at(end, 1) - at(start, 1))
    rows.setdefault(key, []).append(max(0.0, other) / secs if secs > 0 else 0.0)
for key, name in (('batch', '-o run'), ('separate', 'separate runs'), ('convert', 'convert loop')):
    print(f"    {name:14s} " + ', '.join(f'{v:.2f}' for v in rows.get(key, [])) + '  (round by round)')
PY
[ "$differ" = 0 ]
