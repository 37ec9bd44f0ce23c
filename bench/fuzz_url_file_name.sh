#!/usr/bin/env bash
# Fuzzes the local file name rule of web downloads natively on Linux with
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (Debian's clang).
# Not part of the test suite: run it by hand after changing src/app/UrlFileName.*.
#   bench/fuzz_url_file_name.sh [runs]      (default 2000000)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
RUNS="${1:-2000000}"
OUT="${FUZZ_OUT:-$ROOT/build-fuzz}"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
if ! command -v clang++ >/dev/null || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*,unsigned long){return 0;}' \
      | clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "fuzz: installing clang"
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends clang >/dev/null
fi

mkdir -p "$OUT/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$ROOT/src" "$ROOT/src/app/UrlFileName.cpp" "$ROOT/bench/fuzz/UrlFileNameFuzz.cpp" \
  -o "$OUT/url_file_name_fuzz"

# Seeds: addresses of each kind the rule tells apart, as UTF-16LE.
i=0
for url in 'http://glyphmint.app/sample.png' 'http://h/' 'http://h/a\b.png' 'http://h/..' 'http://h/C:x.png' \
           'http://h/a.png:s' 'http://h/x.png?w=1' 'http://h/con.png' 'http://h/LPT9' 'http://h/a.png.' \
           'https://h:8443/a%20b.gif' 'http://h/<x>|"y"*'; do
  printf '%s' "$url" | iconv -f UTF-8 -t UTF-16LE > "$OUT/corpus/seed$i"; i=$((i+1))
done

status=0
"$OUT/url_file_name_fuzz" -runs="$RUNS" -max_len=512 -print_final_stats=1 -artifact_prefix="$OUT/" \
  "$OUT/corpus" > "$OUT/fuzz.log" 2>&1 || status=$?
grep -E 'stat::number_of_executed_units|stat::peak_rss_mb|Done|ERROR|SUMMARY|crash-' "$OUT/fuzz.log" || true
[ "$status" -eq 0 ] && echo "fuzz: no findings" || echo "fuzz: FAILED (exit $status), see $OUT/fuzz.log"
exit "$status"
