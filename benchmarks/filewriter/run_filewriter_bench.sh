#!/bin/sh
# Writer throughput for 1080p UYVY frames (4 MB each), all in one run:
#   CAviWriter (under Wine), a plain sequential write of the same bytes
#   (under Wine, and natively with dd), and ffmpeg muxing the same raw
#   frames into AVI with stream copy; then the ratios. Every write is timed
#   until its data is flushed to the disk, and each figure is the best of
#   ROUNDS runs (3 unless set in the environment).
#   run_filewriter_bench.sh <build folder> [frames] [work folder]
set -eu
BUILD="$(cd "${1:-build}" && pwd)"
FRAMES="${2:-150}"
WORK="${3:-$BUILD/benchmarks/filewriter/work}"
mkdir -p "$WORK"
WORK="$(cd "$WORK" && pwd)"
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }

ROUNDS="${ROUNDS:-3}"
RAW="$WORK/frames.uyvy"
OUT=$("$BUILD/wine-run" "$BUILD/bin/filewriter_bench.exe" "$(winpath "$WORK")" "$FRAMES" "$(winpath "$RAW")" "$ROUNDS")
echo "$OUT"
value() { echo "$OUT" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
MIB=$(value total_mib)
AVI=$(value caviwriter_mib_s)
SEQ=$(value sequential_mib_s)

now() { date +%s.%N; }
# best <current best> <seconds>: the larger MiB/s of the two
best() { awk "BEGIN { v = $MIB / $2; if (v < $1) v = $1; printf \"%.1f\", v }"; }

FF=0
DD=0
ROUND=0
while [ "$ROUND" -lt "$ROUNDS" ]; do
    # ffmpeg: the same raw frames muxed into AVI with stream copy.
    T0=$(now)
    ffmpeg -y -v error -f rawvideo -pix_fmt uyvy422 -s 1920x1080 -r 30 -i "$RAW" -c:v copy -f avi "$WORK/ffmpeg.avi"
    sync "$WORK/ffmpeg.avi"
    T1=$(now)
    FF=$(best "$FF" "$(awk "BEGIN { print $T1 - $T0 }")")
    rm -f "$WORK/ffmpeg.avi"

    # The same bytes written natively, 4 MB at a time.
    T0=$(now)
    dd if="$RAW" of="$WORK/dd.bin" bs=4147200 conv=fsync status=none
    T1=$(now)
    DD=$(best "$DD" "$(awk "BEGIN { print $T1 - $T0 }")")
    rm -f "$WORK/dd.bin"
    ROUND=$((ROUND + 1))
done
rm -f "$RAW"

echo
printf '%-40s %10s\n' "writer ($FRAMES frames, $MIB MiB, best of $ROUNDS)" "MiB/s"
printf '%-40s %10s\n' "CAviWriter (Wine)" "$AVI"
printf '%-40s %10s\n' "sequential WriteFile (Wine)" "$SEQ"
printf '%-40s %10s\n' "ffmpeg -c:v copy to AVI (native)" "$FF"
printf '%-40s %10s\n' "dd of the raw frames (native)" "$DD"
echo
awk "BEGIN {
  printf \"CAviWriter / sequential WriteFile: %.2f\n\", $AVI / $SEQ;
  printf \"CAviWriter / ffmpeg:               %.2f\n\", $AVI / $FF;
  printf \"ffmpeg / dd:                       %.2f\n\", $FF / $DD;
}"
