// Board.h - the model of one board as its USB vendor interface sees it: the
// device commands arriving on bulk OUT, the replies waiting for bulk IN, its
// memories and registers, injected faults and the wire log.
#pragma once

#include "BoardMemory.h"
#include "BoardProfile.h"

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Status bytes the simulated firmware answers with.
#define SIM_STATUS_OK         0x00
#define SIM_STATUS_UNKNOWN    0x01  // unknown opcode, or a space the board lacks
#define SIM_STATUS_I2C_NACK   0x02  // no I2C device at the address
#define SIM_STATUS_RANGE      0x03  // address or length outside the memory
#define SIM_STATUS_MALFORMED  0x04  // command shorter than its header, or a length that does not match
#define SIM_STATUS_BAD_TARGET 0x05  // target byte is not DEV_FLASH / DEV_FPGA as the opcode needs

#define SIM_ROM_BASE       0x10000000u
#define SIM_ROM_SIZE       0x00200000u
#define SIM_WIRE_LOG_LIMIT 20000
#define SIM_WIRE_LOG_BYTES 64

enum SimFaultKind { SimFaultNone, SimFaultStatus, SimFaultNoReply, SimFaultShort, SimFaultCorrupt };

struct SimFault {
    SimFaultKind kind = SimFaultNone;
    uint32_t value = 0;  // status byte, or the length of a short reply
    uint32_t nth = 0;    // non-zero: only the nth matching command since the fault was set
    // Only commands whose address lies in [from, to]: a register command's
    // 32-bit address, the low 24 bits of any other.
    bool ranged = false;
    uint32_t from = 0;
    uint32_t to = 0;
    long long offset = -1;  // corrupt: the reply data's byte at this offset (else the middle one)
    uint32_t seen = 0;      // matching commands so far
};

struct SimI2cDevice {
    uint8_t addressWidth = 1;
    std::vector<uint8_t> memory;
    uint32_t pointer = 0;
};

class CBoard {
public:
    explicit CBoard(const BoardProfile& profile);
    // Opens flash (and ROM on FX10 boards) beside the profile; empty folder: in memory.
    bool OpenMemories(const std::string& folder, std::string* error);
    const BoardProfile& Profile() const { return m_profile; }
    void UpdateProfile(const BoardProfile& profile);

    // Bulk OUT: one transfer as the host sent it.
    void OutTransfer(uint8_t endpoint, uint32_t timeoutSeconds, const uint8_t* data, size_t length);
    // Bulk IN: false when the board has nothing to send (the transfer waits).
    bool InTransfer(uint8_t endpoint, uint8_t* buffer, uint32_t length, uint32_t* given);
    void LogInCancelled(uint8_t endpoint, uint32_t length, const char* why);
    bool HasReply();
    // True once after the board accepted a restart request.
    bool TakeRestartRequest();
    // Power cycle: pending replies and an unfinished transfer are lost.
    void ResetInterface();

    void SetFault(int opcode, const SimFault& fault);  // opcode -1: every opcode
    void ClearFaults();
    std::string DescribeFaults();

    // Replies of commands of a held opcode (-1: every opcode), and every reply
    // after them, wait until released; the host then hands them out. With
    // afterFirst, a command's first reply goes out and the ones after it wait
    // (a long read's status packet, the answer to a long write's data).
    void Hold(int opcode, bool afterFirst = false);
    size_t HeldReplies();
    // Ends the hold of opcode (-2: every hold) and queues the held replies in
    // order; their count. Other holds go on for the commands still to come.
    size_t Release(int opcode);

    // Memory and register access for the control channel.
    // Spaces: flash, rom (address 0x10000000 + offset or the offset), fpga, ctrl, fx10, i2c:XX.
    bool ReadSpace(const std::string& space, uint32_t address, uint32_t count, std::vector<uint8_t>* data,
                   std::string* error);
    bool WriteSpace(const std::string& space, uint32_t address, const std::vector<uint8_t>& data, std::string* error);

    std::string WireLog();
    void ClearWireLog();

private:
    // Where memory and register accesses land.
    enum { SpaceFpga = 1, SpaceCtrl = 2, SpaceFx10 = 3, SpaceFlash = 10, SpaceRom = 11, SpaceI2c = 12 };
    // How an injected status fault answers a command: at once, after the data
    // of a long read, or after the data phase of a long write.
    enum CommandShape { ShortReply, LongRead, LongWrite };
    // One device command: shorter than its header, it is malformed.
    struct Command {
        uint8_t opcode;
        CommandShape shape;
        size_t header;
        void (CBoard::*run)(const uint8_t* command, size_t length);
    };
    static const Command* FindCommand(uint8_t opcode);
    static bool ParseSpace(const std::string& space, int* kind, uint8_t* i2cAddress);

    void Execute(const uint8_t* command, size_t length);
    void Refuse(const Command* found, const uint8_t* command, size_t length);
    void BeginDataPhase(const uint8_t* command);
    void FinishDataPhase();
    CBoardMemory* LongMemory(uint8_t opcode);
    void FlashRead(const uint8_t* command, size_t length);
    void FlashWrite(const uint8_t* command, size_t length);
    void StartLongWrite(const uint8_t* command, size_t length);
    void MemoryLongRead(const uint8_t* command, size_t length);
    void RegisterRead(const uint8_t* command, size_t length);
    void RegisterWrite(const uint8_t* command, size_t length);
    void I2cRead8(const uint8_t* command, size_t length);
    void I2cRead16(const uint8_t* command, size_t length);
    void I2cRead32(const uint8_t* command, size_t length);
    void I2cShortRead(uint8_t addressByte, bool setPointer, uint32_t reg, uint32_t count);
    void I2cShortWrite(const uint8_t* command, size_t length);
    void I2cLongRead(const uint8_t* command, size_t length);
    void VersionInfo(const uint8_t* command, size_t length);

    void Queue(std::vector<uint8_t> message, bool main);
    void QueueStatus(uint8_t status) { Queue(std::vector<uint8_t>(1, status), true); }
    void QueueRead(uint8_t status, const uint8_t* data, size_t count);
    void QueueLongRead(uint8_t status, const uint8_t* data, size_t count);
    // Which byte of count reply bytes a corrupt fault changes.
    size_t CorruptAt(size_t count) const;
    // The fault that applies to this command, counted against its nth.
    SimFault ActiveFault(const uint8_t* command, size_t length);
    void Log(const std::string& head, const uint8_t* data, size_t length);
    void CheckRestart(int space, uint32_t address, const uint8_t* data, size_t length);
    std::map<uint32_t, uint8_t>* RegisterSpace(int opcode, uint8_t* status);
    SimI2cDevice* I2cDevice(uint8_t address);
    void I2cSetPointer(SimI2cDevice* device, uint32_t reg);
    void I2cRead(SimI2cDevice* device, uint8_t* data, size_t count);
    void I2cWrite(SimI2cDevice* device, const uint8_t* data, size_t count, bool setPointer);
    uint32_t RegisterValue(const std::map<uint32_t, uint8_t>& space, uint32_t address);

    std::recursive_mutex m_mutex;
    BoardProfile m_profile;
    CBoardMemory m_flash;
    CBoardMemory m_rom;
    std::map<uint32_t, uint8_t> m_fpga;
    std::map<uint32_t, uint8_t> m_ctrl;
    std::map<uint32_t, uint8_t> m_fx10;
    std::map<uint8_t, SimI2cDevice> m_i2c;
    std::deque<std::vector<uint8_t>> m_replies;
    std::deque<std::vector<uint8_t>> m_held;
    std::set<int> m_holds;
    std::set<int> m_holdsAfterFirst;
    int m_replyOpcode = -1;   // the command whose replies are being queued
    int m_repliesQueued = 0;  // how many of its replies are queued so far
    std::map<int, SimFault> m_faults;
    SimFault m_activeFault;
    bool m_restartRequested = false;

    // The second transfer of a two-part write (boot memory, ROM, long I2C).
    struct DataPhase {
        bool active = false;
        uint8_t opcode = 0;
        uint8_t status = 0;  // non-zero: answer this instead of storing
        uint32_t address = 0;
        uint32_t expected = 0;
        uint8_t i2cAddress = 0;
        bool i2cSetPointer = false;
        uint32_t i2cRegister = 0;
        std::vector<uint8_t> data;
        bool started = false;
    } m_phase;

    std::deque<std::string> m_log;
    uint64_t m_logSequence = 0;
};
