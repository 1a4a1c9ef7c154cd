// BoardProfile.cpp - parsing of board profiles.
#include "BoardProfile.h"
#include "BoardIds.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Turns profile text into BoardProfile values. LoadBoardProfiles cuts each line into words here,
// checks the name and hands the key=value words to ApplyBoardWords, which converts them with the
// small parsers and checks their ranges. Failures travel back as false plus a message, to which
// the loader adds path and line number, and the first one ends the reading. Words apply from left
// to right, so a repeated key takes its last value.
std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isspace((unsigned char)line[i]))
            ++i;
        if (i >= line.size())
            break;
        size_t start = i;
        while (i < line.size() && !isspace((unsigned char)line[i]))
            ++i;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool ParseNumber(const std::string& text, unsigned long long* value)
{
    if (text.empty())
        return false;
    char* end = NULL;
    // Base 0 lets the prefix decide: 0x10 is 16, 10 is ten and 010 is 8. Values too large come
    // back as the largest number and "-1" wraps to it, so callers need their own upper limit.
    unsigned long long parsed = strtoull(text.c_str(), &end, 0);
    // The whole text must be used up, which rejects "12x" as well as text without digits.
    if (end == NULL || *end != '\0')
        return false;
    *value = parsed;
    return true;
}

// Separators are dropped wherever they stand before the digits are paired, so "05.02-01" and
// "050201" both give 05 02 01. Empty text succeeds with no bytes; callers that need some must
// check.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* bytes)
{
    bytes->clear();
    std::string digits;
    for (char c : text) {
        if (c == '.' || c == ':' || c == '-' || c == ' ')
            continue;
        if (!isxdigit((unsigned char)c))
            return false;
        digits += c;
    }
    // An odd digit would leave half a byte.
    if (digits.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes->push_back((uint8_t)strtoul(digits.substr(i, 2).c_str(), NULL, 16));
    return true;
}

// Matches lower case only and leaves *value alone when the word is not known.
static bool ParseYesNo(const std::string& text, bool* value)
{
    if (text == "yes" || text == "1" || text == "on") {
        *value = true;
        return true;
    }
    if (text == "no" || text == "0" || text == "off") {
        *value = false;
        return true;
    }
    return false;
}

static void CopyLetters(const std::string& text, uint8_t letters[4])
{
    // Pads with zeros and adds no terminator: "AB" becomes 'A', 'B', 0, 0, and four letters fill
    // the array.
    for (size_t i = 0; i < 4; ++i)
        letters[i] = i < text.size() ? (uint8_t)text[i] : 0;
}

// Some keys store their value before the range check has its say, so after false the profile may
// be partly changed and should be dropped, as LoadBoardProfiles does.
bool ApplyBoardWords(BoardProfile* profile, const std::vector<std::string>& words, std::string* error)
{
    for (const std::string& word : words) {
        // Splits at the first '=', so the value itself may contain more of them.
        size_t equals = word.find('=');
        if (equals == std::string::npos) {
            *error = "expected key=value: " + word;
            return false;
        }
        std::string key = word.substr(0, equals);
        std::string value = word.substr(equals + 1);
        unsigned long long number = 0;
        std::vector<uint8_t> bytes;
        bool ok = true;
        if (key == "model") {
            profile->model = value;
        } else if (key == "version") {
            // 255 bytes is the most that the one-byte count of the version command can ask for.
            ok = ParseHexBytes(value, &bytes) && !bytes.empty() && bytes.size() <= 255;
            if (ok)
                profile->version = bytes;
        } else if (key == "letters") {
            ok = value.size() <= 4;
            CopyLetters(value, profile->letters);
        } else if (key == "fx10") {
            ok = value.size() <= 4;
            // The key alone adds the controller, even with an empty value.
            profile->fx10 = true;
            CopyLetters(value, profile->fx10Letters);
        } else if (key == "fx10fw") {
            ok = ParseHexBytes(value, &bytes) && bytes.size() == 4;
            if (ok)
                memcpy(profile->fx10Firmware, bytes.data(), 4);
        } else if (key == "link") {
            ok = ParseNumber(value, &number) && number <= 255;
            profile->link = (uint8_t)number;
        } else if (key == "subflag") {
            ok = ParseNumber(value, &number) && number <= 1;
            profile->subFlag = (int)number;
        } else if (key == "number") {
            ok = ParseNumber(value, &number) && number <= 7;
            profile->boardNumber = (int)number;
        } else if (key == "flash") {
            if (value == "2M")
                profile->flashSize = 2u * 1024u * 1024u;
            else if (value == "16M")
                profile->flashSize = 16u * 1024u * 1024u;
            else
                ok = false;
        } else if (key == "speed") {
            if (value == "super")
                profile->superSpeed = true;
            else if (value == "high")
                profile->superSpeed = false;
            else
                ok = false;
        } else if (key == "wake") {
            ok = ParseYesNo(value, &profile->remoteWake);
        } else if (key == "vid" || key == "pid" || key == "bcdusb") {
            ok = ParseNumber(value, &number) && number <= 0xFFFF;
            uint16_t* field = key == "vid" ? &profile->vendorId : key == "pid" ? &profile->productId : &profile->bcdUsb;
            *field = (uint16_t)number;
        } else if (key == "i2c") {
            // The list replaces the default device instead of adding to it, and an empty value
            // leaves the board with none from this list.
            profile->i2cDevices.clear();
            size_t start = 0;
            // For "0x10,0x20" the first pass takes 0x10 and moves start to 5, the second takes
            // 0x20 and finds no more commas. A trailing comma leaves an empty last item, which
            // ParseNumber rejects.
            while (ok && start <= value.size() && !value.empty()) {
                size_t comma = value.find(',', start);
                std::string item = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                ok = ParseNumber(item, &number) && number <= 0x7F;
                if (ok)
                    profile->i2cDevices.push_back((uint8_t)number);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else if (key == "attached") {
            ok = ParseYesNo(value, &profile->attached);
        } else if (key == "restartdelay") {
            ok = ParseNumber(value, &number) && number <= 60000;
            profile->restartDelayMs = (uint32_t)number;
        } else if (key == "port") {
            // Each number is one step down the USB tree: "2.1" is port 1 of the hub on root port
            // 2. Unlike i2c, an empty value is an error, because ParseNumber gets an empty item.
            profile->port.clear();
            size_t start = 0;
            while (ok) {
                size_t dot = value.find('.', start);
                std::string item = value.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
                ok = ParseNumber(item, &number) && number >= 1 && number <= SIM_HUB_PORTS;
                if (ok)
                    profile->port.push_back((uint8_t)number);
                if (dot == std::string::npos)
                    break;
                start = dot + 1;
            }
            // At most five numbers: the root port and four hub ports.
            ok = ok && profile->port.size() <= 5;
        } else if (key == "novendor") {
            ok = ParseYesNo(value, &profile->noVendorInterface);
        } else if (key == "noep84") {
            ok = ParseYesNo(value, &profile->noEndpoint84);
        } else {
            *error = "unknown key: " + key;
            return false;
        }
        if (!ok) {
            *error = "bad value: " + word;
            return false;
        }
    }
    return true;
}

// Appends to *boards without clearing it; boards read before a bad line stay in the list.
bool LoadBoardProfiles(const std::string& path, std::vector<BoardProfile>* boards, std::string* error)
{
    FILE* file = fopen(path.c_str(), "r");
    if (file == NULL) {
        *error = "cannot open profile " + path;
        return false;
    }
    char line[4096];
    int number = 0;
    bool ok = true;
    while (ok && fgets(line, sizeof(line), file) != NULL) {
        // Counts blank and comment lines too, so that messages give the real line.
        ++number;
        std::string text = line;
        // A '#' starts a comment even in the middle of a value.
        size_t hash = text.find('#');
        if (hash != std::string::npos)
            text.resize(hash);
        std::vector<std::string> words = SplitWords(text);
        if (words.empty())
            continue;
        std::string problem;
        if (words[0] != "board" || words.size() < 2) {
            problem = "expected: board NAME key=value...";
        } else {
            BoardProfile profile;
            profile.name = words[1];
            for (char c : profile.name) {
                if (!isalnum((unsigned char)c) && c != '_' && c != '-')
                    problem = "board names use letters, digits, '_' and '-'";
            }
            // Also compares with boards that were in the list before this call.
            for (const BoardProfile& other : *boards) {
                if (other.name == profile.name)
                    problem = "board named twice: " + profile.name;
            }
            // The name problems come first; words are only applied to a board with a usable name,
            // and only a fully parsed board is added.
            if (problem.empty() &&
                ApplyBoardWords(&profile, std::vector<std::string>(words.begin() + 2, words.end()), &problem))
                boards->push_back(profile);
        }
        if (!problem.empty()) {
            *error = path + ":" + std::to_string(number) + ": " + problem;
            ok = false;
        }
    }
    fclose(file);
    return ok;
}
