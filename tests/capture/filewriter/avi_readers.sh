#!/bin/sh
# Records a numbered UYVY stream with several AVIX segments through the file
# writer (under Wine), then has ffprobe and ffmpeg read it back: every frame
# across all segments, its size, codec tag and rate, and seeking by time.
#   avi_readers.sh <wine-run> <filewriter_record.exe> <work folder>
set -u
WINE_RUN="$1"
RECORD="$2"
WORK="$3"

FRAMES=100
WIDTH=64
HEIGHT=48
FRAME_BYTES=$((WIDTH * HEIGHT * 2))

fail() {
    echo "FAIL: $*"
    exit 1
}

command -v ffprobe >/dev/null 2>&1 || fail "ffprobe is not installed"
command -v ffmpeg >/dev/null 2>&1 || fail "ffmpeg is not installed"

mkdir -p "$WORK" || fail "cannot make $WORK"
AVI="$WORK/readers.avi"
rm -f "$AVI"
# Wine sees the Linux file system as drive Z:.
WIN_AVI="Z:$(printf '%s' "$AVI" | tr '/' '\\')"

# Segments of about 64 KB: the 100 frames of 6 KB span a dozen RIFF segments.
"$WINE_RUN" "$RECORD" "$WIN_AVI" $FRAMES 4096 $WIDTH $HEIGHT 400000 || fail "recording failed"
[ -s "$AVI" ] || fail "no file was written"

SEGMENTS=$(grep -a -o 'AVIX' "$AVI" | wc -l)
[ "$SEGMENTS" -ge 4 ] || fail "expected several AVIX segments, found $SEGMENTS"

STREAM=$(ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=codec_tag_string,width,height,r_frame_rate,nb_read_frames \
    -of default=noprint_wrappers=1 "$AVI") || fail "ffprobe could not read the file"
echo "$STREAM"
echo "$STREAM" | grep -qx "codec_tag_string=UYVY" || fail "codec tag"
echo "$STREAM" | grep -qx "width=$WIDTH" || fail "width"
echo "$STREAM" | grep -qx "height=$HEIGHT" || fail "height"
echo "$STREAM" | grep -qx "r_frame_rate=25/1" || fail "frame rate"
echo "$STREAM" | grep -qx "nb_read_frames=$FRAMES" || fail "frame count across the segments"

SIZES=$(ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 "$AVI") || fail "packets"
[ "$(echo "$SIZES" | wc -l)" -eq $FRAMES ] || fail "packet count"
[ "$(echo "$SIZES" | sort -u)" = "$FRAME_BYTES" ] || fail "packet sizes: $(echo "$SIZES" | sort -u | tr '\n' ' ')"

ffmpeg -v error -i "$AVI" -f null - || fail "ffmpeg could not decode every frame"

# Seeking: the frame found at its start time carries its own number in its first bytes.
for FRAME in 0 1 37 62 99; do
    AT=$(awk "BEGIN { printf \"%.3f\", $FRAME / 25 }")
    GOT=$(ffmpeg -v error -ss "$AT" -i "$AVI" -frames:v 1 -c:v copy -f rawvideo - | head -c 4 | od -An -tu4 | tr -d ' ')
    [ "$GOT" = "$FRAME" ] || fail "seeking to $AT s gave frame '$GOT', expected $FRAME"
done

echo "ffprobe and ffmpeg read $FRAMES frames in $((SEGMENTS + 1)) segments"
echo "1 passed, 0 failed"
