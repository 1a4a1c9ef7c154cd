#!/bin/sh
# Plays stamped frames to ZelLanVideoFilter, records them with ZelFileWriter
# (under Wine), then has ffprobe and ffmpeg read the file back: every frame
# whole, its size, codec tag and rate, and the frames in the order sent.
#   avi_readers.sh <wine-run> <lansource_record.exe> <work folder>
set -u
WINE_RUN="$1"
RECORD="$2"
WORK="$3"

SENT=16
FRAMES=$((SENT - 1))  # the first whole frame after the start is never delivered
WIDTH=160
HEIGHT=128
ROW_BYTES=$((WIDTH * 2))
FRAME_BYTES=$((ROW_BYTES * HEIGHT))

fail() {
    echo "FAIL: $*"
    exit 1
}
. "$(dirname "$0")/../avi_stream.sh"

command -v ffprobe >/dev/null 2>&1 || fail "ffprobe is not installed"
command -v ffmpeg >/dev/null 2>&1 || fail "ffmpeg is not installed"

mkdir -p "$WORK" || fail "cannot make $WORK"
AVI="$WORK/lansource.avi"
RAW="$WORK/lansource.uyvy"
rm -f "$AVI" "$RAW"
WIN_AVI="Z:$(printf '%s' "$AVI" | tr '/' '\\')"

"$WINE_RUN" "$RECORD" "$WIN_AVI" $SENT || fail "recording failed"
[ -s "$AVI" ] || fail "no file was written"

check_uyvy_stream "$AVI" $WIDTH $HEIGHT $FRAMES

ffmpeg -v error -i "$AVI" -c:v copy -f rawvideo "$RAW" || fail "ffmpeg could not read every frame"
[ "$(wc -c <"$RAW")" -eq $((FRAMES * FRAME_BYTES)) ] || fail "raw size $(wc -c <"$RAW")"

# Each row of frame n starts with n (4 bytes) and its row number (2 bytes):
# the first and last rows of the k-th frame in the file carry frame k + 1.
u32() { od -An -tu4 -j "$1" -N4 "$RAW" | tr -d ' '; }
u16() { od -An -tu2 -j "$1" -N2 "$RAW" | tr -d ' '; }
K=0
while [ $K -lt $FRAMES ]; do
    FIRST=$((K * FRAME_BYTES))
    LAST=$((FIRST + (HEIGHT - 1) * ROW_BYTES))
    [ "$(u32 $FIRST)" = "$((K + 1))" ] || fail "frame $K carries $(u32 $FIRST) in its first row, expected $((K + 1))"
    [ "$(u16 $((FIRST + 4)))" = "0" ] || fail "frame $K: first row number"
    [ "$(u32 $LAST)" = "$((K + 1))" ] || fail "frame $K carries $(u32 $LAST) in its last row"
    [ "$(u16 $((LAST + 4)))" = "$((HEIGHT - 1))" ] || fail "frame $K: last row number"
    K=$((K + 1))
done

echo "ffprobe and ffmpeg read $FRAMES stamped frames in order"
echo "1 passed, 0 failed"
