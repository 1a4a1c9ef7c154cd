// lanplayer: plays a stream of stamped frames to a LAN video source, as a LAN
// board would send it, optionally spoiling frames on purpose. Built for
// Windows and natively (the benchmark's sender) from the same sources.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "LanStreamPlayer.h"
#include "UdpSender.h"

namespace {

void Usage()
{
    printf("usage: lanplayer --port PORT [options]\n"
           "  --host ADDRESS        IPv4 address to send to (127.0.0.1)\n"
           "  --width W --height H  frame size (640 x 480)\n"
           "  --format F            0 UYVY, 1 luma, 2 grey, 3 YUY2 (0)\n"
           "  --fps RATE            frames per second (30; 0: as fast as the datagram rate allows)\n"
           "  --frames N            frames to send (100)\n"
           "  --seconds S           send for S seconds instead of a number of frames\n"
           "  --datagram BYTES      datagram size, header included (1400)\n"
           "  --units U             32-byte extension units in each header, 0..15 (0)\n"
           "  --rate N              datagrams per second (0: no limit)\n"
           "  --sequence N          first sequence number (1)\n"
           "  --fault KIND@FRAME[:PACKET]  spoil one frame (the middle datagram unless PACKET);\n"
           "                        KIND: drop duplicate reorder wrongtype short oversized\n"
           "                        headeronly sequencegap toolong tooshort pause\n"
           "  --sndbuf BYTES        the socket's send buffer\n"
           "  --result FILE         write the figures of the run to FILE\n");
}

// Splits text such as "drop@12:3" into the kind, frame 12 and datagram 3. It fails only when the
// '@' is absent or the kind is unknown; the numbers are not checked, and a frame that is not a
// number reads as 0.
bool ParseFault(const std::string& text, LanFault* fault)
{
    size_t at = text.find('@');
    if (at == std::string::npos || !LanFaultFromName(text.substr(0, at), &fault->kind))
        return false;
    std::string rest = text.substr(at + 1);
    size_t colon = rest.find(':');
    // Without a colon, substr takes the whole rest. Base 0 accepts hex as well, so "0x10" is frame
    // 16.
    fault->frame = static_cast<uint32_t>(strtoul(rest.substr(0, colon).c_str(), NULL, 0));
    // When no datagram is given, packet keeps its default of -1, which BuildFrame takes as the
    // middle one.
    if (colon != std::string::npos)
        fault->packet = atoi(rest.substr(colon + 1).c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    LanPlayerOptions player;
    LanPlayOptions play;
    // These replace the struct's defaults of 0, which would mean a run limited by time and without
    // frame pacing.
    play.frames = 100;
    play.framesPerSecond = 30;
    std::string host = "127.0.0.1";
    std::string resultFile;
    // An impossible port, so the range check after the loop also catches a command line without
    // --port.
    int port = -1;
    int sendBuffer = 0;

    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // Each option takes a value, so a last word with nothing after it, such as a lone
        // "--help", leads to the usage text.
        if (i + 1 >= argc) {
            Usage();
            return 2;
        }
        // Steps over the value, so the loop's own increment lands on the next option. A repeated
        // option overwrites the earlier value, except --fault, which adds to a list.
        const char* value = argv[++i];
        if (arg == "--port")
            port = atoi(value);
        else if (arg == "--host")
            host = value;
        else if (arg == "--width")
            player.width = atoi(value);
        else if (arg == "--height")
            player.height = atoi(value);
        else if (arg == "--format")
            player.format = atoi(value);
        else if (arg == "--fps")
            play.framesPerSecond = atof(value);
        else if (arg == "--frames")
            play.frames = static_cast<uint32_t>(strtoul(value, NULL, 0));
        else if (arg == "--seconds") {
            // LanPlay looks at the seconds only when frames is 0. The later of --seconds and
            // --frames therefore decides: "--seconds 5 --frames 10" sends 10 frames.
            play.seconds = atof(value);
            play.frames = 0;
        } else if (arg == "--datagram")
            player.datagramBytes = strtoul(value, NULL, 0);
        else if (arg == "--units")
            player.extensionUnits = atoi(value);
        else if (arg == "--rate")
            play.datagramsPerSecond = atof(value);
        else if (arg == "--sequence")
            player.firstSequence = static_cast<uint16_t>(strtoul(value, NULL, 0));
        else if (arg == "--sndbuf")
            sendBuffer = atoi(value);
        else if (arg == "--result")
            resultFile = value;
        else if (arg == "--fault") {
            // A fresh LanFault for each option, so a datagram index from one fault does not carry
            // over to the next.
            LanFault fault;
            if (!ParseFault(value, &fault)) {
                fprintf(stderr, "lanplayer: bad fault '%s'\n", value);
                return 2;
            }
            play.faults.push_back(fault);
        } else {
            Usage();
            return 2;
        }
    }
    // The size must be at least 1 x 1, as the player divides by the height. 13 bytes are the
    // 12-byte header without units plus one byte of payload. A run with frames 0 needs a positive
    // time, or it would end before its first frame.
    if (port < 0 || port > 65535 || player.width < 1 || player.height < 1 || player.datagramBytes < 13 ||
        player.extensionUnits < 0 || player.extensionUnits > 15 || (play.frames == 0 && play.seconds <= 0)) {
        Usage();
        return 2;
    }

    UdpSender sender;
    // Exit code 1 means the socket could not be set up; 2 is for a bad command line.
    if (!sender.Open(host, port, sendBuffer)) {
        fprintf(stderr, "lanplayer: %s\n", sender.Error().c_str());
        return 1;
    }
    LanStreamPlayer stream(player);
    // With no stop flag, the call returns only when the frame count or the time is reached.
    LanPlayResult r = LanPlay(stream, sender, play, NULL);
    // The rate covers attempted sends, failed ones included, and is 0 for a run too short to
    // measure.
    double rate = r.seconds > 0 ? static_cast<double>(r.datagrams) / r.seconds : 0;
    printf("sent %u frames, %llu datagrams in %.2f s (%.0f datagrams/s), %llu sends failed\n", r.frames,
           static_cast<unsigned long long>(r.datagrams), r.seconds, rate,
           static_cast<unsigned long long>(r.failedSends));
    if (!resultFile.empty()) {
        FILE* f = fopen(resultFile.c_str(), "w");
        if (f != NULL) {
            // The same figures as above, as name=value pairs on one line with more digits for the
            // time, which suits a script better than the sentence.
            fprintf(f, "frames=%u datagrams=%llu seconds=%.6f failed=%llu\n", r.frames,
                    static_cast<unsigned long long>(r.datagrams), r.seconds,
                    static_cast<unsigned long long>(r.failedSends));
            fclose(f);
        }
    }
    return 0;
}
