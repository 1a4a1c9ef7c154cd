#!/bin/sh
# Records numbered UYVY streams through the file writer (under Wine), then has
# ffprobe and ffmpeg read them back.
#  whole:   a whole recording with several AVIX segments: every frame across
#           all segments, its size, codec tag and rate, and seeking by time;
#  damaged: recordings on a disk that fills up, also where another file takes
#           the room that finishing frees (the finished file of the frames
#           kept), and recordings whose program ends while they write, at a
#           given file size, after a given number of writes, and once with
#           TerminateProcess (the file opens and its whole frames decode).
#   avi_readers.sh whole|damaged <wine-run> <filewriter_record.exe> <filewriter_endrecord.exe> <work folder>
set -u
PART="$1"
WINE_RUN="$2"
RECORD="$3"
END_RECORD="$4"
WORK="$5"

FRAMES=100
WIDTH=64
HEIGHT=48
FRAME_BYTES=$((WIDTH * HEIGHT * 2))

fail() {
    echo "FAIL: $*"
    exit 1
}
. "$(dirname "$0")/../avi_stream.sh"

# Wine sees the Linux file system as drive Z:.
win_path() {
    printf 'Z:%s' "$1" | tr '/' '\\'
}

# The value of key=... in the recorder's report.
field() {
    printf '%s\n' "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"
}

# check_frames <file> <whole frames> <frame bytes> <finished|cut> <consecutive|rising>
# ffprobe lists the file's packets: first the whole frames, then, in a file
# that was cut short, at most one more. ffmpeg decodes the whole frames; each
# carries its number in its first four bytes and the number's low byte in
# the rest. The numbers count from 0, or only rise when a full ring dropped
# frames.
check_frames() {
    file="$1" whole="$2" bytes="$3" kind="$4" order="$5"
    sizes=$(ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 "$file") ||
        fail "ffprobe could not read $file"
    packets=$(printf '%s\n' "$sizes" | grep -c .)
    full=$(printf '%s\n' "$sizes" | head -n "$whole" | grep -cx "$bytes")
    [ "$full" -eq "$whole" ] || fail "$file: $full of the first $whole packets are whole frames"
    if [ "$kind" = finished ]; then
        [ "$packets" -eq "$whole" ] || fail "$file: $packets packets, expected $whole"
    else
        [ "$packets" -le $((whole + 1)) ] || fail "$file: $packets packets after $whole whole frames"
    fi
    [ "$whole" -gt 0 ] || return 0
    # One pass of ffmpeg decodes the frames (to nothing) and copies them out.
    raw="$file.raw"
    ffmpeg -v error -i "$file" -map 0:v -frames:v "$whole" -f null - \
        -map 0:v -frames:v "$whole" -c:v copy -f rawvideo -y "$raw" || fail "ffmpeg could not decode $file"
    bad=$(od -An -tu4 -v -w"$bytes" "$raw" |
        awk -v order="$order" '
            { ok = (order == "consecutive") ? ($1 == NR - 1) : (NR == 1 || $1 > last)
              for (i = 2; i <= NF; i++) if ($i != ($1 % 256) * 16843009) ok = 0
              if (!ok) { print NR - 1; exit }
              last = $1; n = NR }
            END { if (n + 0 == 0) print "none" }')
    [ -z "$bad" ] || fail "$file: frame $bad is not the one recorded there"
    rm -f "$raw"
}

command -v ffprobe >/dev/null 2>&1 || fail "ffprobe is not installed"
command -v ffmpeg >/dev/null 2>&1 || fail "ffmpeg is not installed"

WORK="$WORK/$PART"
mkdir -p "$WORK" || fail "cannot make $WORK"
rm -f "$WORK"/*.avi "$WORK"/*.raw

whole() {
    AVI="$WORK/readers.avi"
    WIN_AVI=$(win_path "$AVI")

    # Segments of about 64 KB: the 100 frames of 6 KB span a dozen RIFF segments.
    "$WINE_RUN" "$RECORD" "$WIN_AVI" $FRAMES 4096 $WIDTH $HEIGHT 400000 || fail "recording failed"
    [ -s "$AVI" ] || fail "no file was written"

    SEGMENTS=$(grep -a -o 'AVIX' "$AVI" | wc -l)
    [ "$SEGMENTS" -ge 4 ] || fail "expected several AVIX segments, found $SEGMENTS"

    check_uyvy_stream "$AVI" $WIDTH $HEIGHT $FRAMES

    # Every packet a whole frame, decoded, and each the frame recorded there.
    check_frames "$AVI" $FRAMES $FRAME_BYTES finished consecutive

    # Seeking: the frame found at its start time carries its own number in its first bytes.
    for FRAME in 0 1 37 62 99; do
        AT=$(awk "BEGIN { printf \"%.3f\", $FRAME / 25 }")
        GOT=$(ffmpeg -v error -ss "$AT" -i "$AVI" -frames:v 1 -c:v copy -f rawvideo - | head -c 4 | od -An -tu4 | tr -d ' ')
        [ "$GOT" = "$FRAME" ] || fail "seeking to $AT s gave frame '$GOT', expected $FRAME"
    done
    echo "ffprobe and ffmpeg read $FRAMES frames in $((SEGMENTS + 1)) segments"
}

damaged() {
    # The same recording in these segments, by the layout: frame chunks of 6152
    # bytes 8192 apart from 34816; the first segment holds frames 0-3, its ix00
    # at 65544 and idx1 at 65608; the first AVIX begins at 65680.
    #   34916   inside frame 0
    #   47212   inside frame 1
    #   65554   inside the first segment's ix00
    #   65686   inside the first AVIX's RIFF header
    #   400000  inside a frame several segments on
    # On a disk of that size the recording fails with a full disk, and the file
    # is finished with the frames that left room for their indexes (the recorder
    # checks it against the layout and the counts of written and dropped frames).
    # "taken:" - another file takes the room that cutting the file back frees.
    for DISK in 47212 65554 65686 400000 taken:400000; do
        BYTES=${DISK#taken:}
        OPTION=--disk
        [ "$BYTES" = "$DISK" ] || OPTION=--disk-taken
        FILE="$WORK/disk-$(printf '%s' "$DISK" | tr ':' '-').avi"
        OUT=$("$WINE_RUN" "$RECORD" "$(win_path "$FILE")" $FRAMES 4096 $WIDTH $HEIGHT 400000 $OPTION $BYTES) ||
            fail "a disk of $DISK bytes: $OUT"
        KEPT=$(field "$OUT" frames)
        check_frames "$FILE" "$KEPT" $FRAME_BYTES finished consecutive
        echo "a disk of $DISK bytes: ffprobe and ffmpeg read the $KEPT frames kept"
    done

    # A program that ends when the file reaches that size, or ("writes:") after
    # that many writes, leaves the header area of an empty recording and the
    # frames up to there. The open is one write: ended after it, the file holds
    # the header area and the first movi list, and no frame.
    for END in writes:1 34916 65686 400000; do
        AT=${END#writes:}
        OPTION=--end-at
        [ "$AT" = "$END" ] || OPTION=--end-after-writes
        FILE="$WORK/end-$(printf '%s' "$END" | tr ':' '-').avi"
        OUT=$("$WINE_RUN" "$RECORD" "$(win_path "$FILE")" $FRAMES 4096 $WIDTH $HEIGHT 400000 $OPTION $AT) ||
            fail "a program ending at $END: $OUT"
        WHOLE=$(field "$OUT" frames)
        check_frames "$FILE" "$WHOLE" $FRAME_BYTES cut consecutive
        echo "a program ending at $END: ffprobe and ffmpeg read the $WHOLE whole frames"
    done

    # A recorder ended with TerminateProcess while it writes an endless 16 x 8
    # stream, once its file holds 200 frames.
    FILE="$WORK/ended.avi"
    OUT=$("$WINE_RUN" "$END_RECORD" "$(win_path "$RECORD")" "$(win_path "$FILE")" 200) ||
        fail "the ended recording: $OUT"
    WHOLE=$(field "$OUT" frames)
    check_frames "$FILE" "$WHOLE" 256 cut rising
    echo "a recorder ended while it wrote: ffprobe and ffmpeg read its $WHOLE whole frames"
}

case "$PART" in
whole | damaged) "$PART" ;;
*) fail "no part $PART" ;;
esac
echo "1 passed, 0 failed"
