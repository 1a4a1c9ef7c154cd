# avi_stream.sh - what the capture tests' reader scripts check of a recorded
# AVI file's video stream with ffprobe; sourced, after the script's fail().
#   check_uyvy_stream FILE WIDTH HEIGHT FRAMES
# The stream is UYVY of that size at 25 frames per second, and ffprobe counts
# FRAMES frames in it (across every RIFF segment).
check_uyvy_stream() {
    STREAM=$(ffprobe -v error -count_frames -select_streams v:0 \
        -show_entries stream=codec_tag_string,width,height,r_frame_rate,nb_read_frames \
        -of default=noprint_wrappers=1 "$1") || fail "ffprobe could not read the file"
    echo "$STREAM"
    echo "$STREAM" | grep -qx "codec_tag_string=UYVY" || fail "codec tag"
    echo "$STREAM" | grep -qx "width=$2" || fail "width"
    echo "$STREAM" | grep -qx "height=$3" || fail "height"
    echo "$STREAM" | grep -qx "r_frame_rate=25/1" || fail "frame rate"
    echo "$STREAM" | grep -qx "nb_read_frames=$4" || fail "frame count across the segments"
}
