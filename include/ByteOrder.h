// ByteOrder.h - fields of a fixed byte order in byte buffers: little-endian
// (USB descriptors and hub requests, the settings block, RIFF chunks, the
// simulator's pipe messages) and big-endian (the board's device commands).
#pragma once

#include <stdint.h>
#include <vector>

inline uint32_t GetLe16(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8);
}

inline uint32_t GetLe32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

inline uint64_t GetLe64(const uint8_t* p)
{
    return (uint64_t)GetLe32(p) | ((uint64_t)GetLe32(p + 4) << 32);
}

inline void PutLe16(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

inline void PutLe32(uint8_t* p, uint32_t v)
{
    PutLe16(p, v);
    PutLe16(p + 2, v >> 16);
}

inline uint32_t GetBe16(const uint8_t* p)
{
    return ((uint32_t)p[0] << 8) | p[1];
}

inline uint32_t GetBe24(const uint8_t* p)
{
    return ((uint32_t)p[0] << 16) | GetBe16(p + 1);
}

inline uint32_t GetBe32(const uint8_t* p)
{
    return ((uint32_t)p[0] << 24) | GetBe24(p + 1);
}

inline void PutBe16(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}

inline void PutBe24(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)(v >> 16);
    PutBe16(p + 1, v);
}

inline void PutBe32(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)(v >> 24);
    PutBe24(p + 1, v);
}

// Little-endian fields added at the end of a message.
inline void AppendLe16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

inline void AppendLe32(std::vector<uint8_t>& out, uint32_t v)
{
    AppendLe16(out, v);
    AppendLe16(out, v >> 16);
}

inline void AppendLe64(std::vector<uint8_t>& out, uint64_t v)
{
    AppendLe32(out, (uint32_t)v);
    AppendLe32(out, (uint32_t)(v >> 32));
}
