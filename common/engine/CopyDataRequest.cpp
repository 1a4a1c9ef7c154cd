// CopyDataRequest.cpp - WM_COPYDATA write requests checked and turned into writes.
#include "CopyDataRequest.h"

#include "DumpFormat.h"

namespace {

const size_t kWriteHeader = 3;  // unused byte, slave, register
const size_t kListHeader = 2;   // unused byte, slave
const unsigned kHighestSlave = 0x7F;

int ParseWrite(const unsigned char* bytes, size_t size, CCopyDataRequest& request)
{
    // Requires at least one data byte. The size is tested before bytes[1] is read, so a short
    // request is never read past its end.
    if (size < kWriteHeader + 1 || size > COPYDATA_MAX_SIZE || !bytes || bytes[1] > kHighestSlave)
        return COPYDATA_REFUSED;
    request.slave = bytes[1];
    CCopyDataWrite write;
    write.reg = bytes[2];
    write.data.assign(bytes + kWriteHeader, bytes + size);
    request.writes.push_back(write);
    return COPYDATA_DONE;
}

int ParseList(const unsigned char* bytes, size_t size, CCopyDataRequest& request)
{
    if (size < kListHeader + 1 || size > COPYDATA_MAX_SIZE || !bytes || bytes[1] > kHighestSlave)
        return COPYDATA_REFUSED;
    request.slave = bytes[1];
    request.list = true;
    size_t offset = kListHeader;
    while (offset < size) {
        // The length counts the register and its data, not itself: 3, 0x10, 0xAA, 0xBB writes two
        // bytes to register 0x10.
        const size_t length = bytes[offset];
        // Ends the list without an error; entries already parsed are kept and the remaining bytes
        // ignored.
        if (length < 2)
            break;
        // Offset is below size here, so the subtraction cannot wrap. With 4 bytes left, length 3
        // fits and 4 is refused.
        if (length >= size - offset)
            return COPYDATA_REFUSED;
        CCopyDataWrite write;
        write.reg = bytes[offset + 1];
        write.data.assign(bytes + offset + 2, bytes + offset + 1 + length);
        request.writes.push_back(write);
        offset += 1 + length;
    }
    return COPYDATA_DONE;
}

}  // namespace

// A kind that is neither of the two returns COPYDATA_DONE with no writes.
int ParseCopyDataRequest(unsigned long kind, const void* data, size_t size, CCopyDataRequest& request)
{
    request.list = false;
    request.slave = 0;
    request.writes.clear();
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    int result = COPYDATA_DONE;
    if (kind == COPYDATA_WRITE)
        result = ParseWrite(bytes, size, request);
    else if (kind == COPYDATA_WRITE_LIST)
        result = ParseList(bytes, size, request);
    // Drops entries parsed before a bad one, so a refused list is not carried out in part.
    if (result != COPYDATA_DONE)
        request.writes.clear();
    return result;
}

std::string CopyDataLogLine(const CCopyDataWrite& write)
{
    std::string line;
    // Logs just the first data byte, or 0 when there is none.
    AppendFormat(line, "%X, %X\r\n", write.reg, write.data.empty() ? 0u : (unsigned)write.data[0]);
    return line;
}
