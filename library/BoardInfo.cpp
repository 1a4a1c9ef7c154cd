// BoardInfo.cpp - which board is attached: the version reply, the board
// letters, the SUB/MAIN flag, the two board tables, the board number, and
// the restart command.
#include "LibraryState.h"
#include "BoardTable.h"
#include "ByteOrder.h"

#include <string.h>

// ReadRegister tests for these two numbers before it treats a selector as an I2C address, so I2C
// devices at addresses 0 and 8 cannot be read through it.
#define SLAVE_CONTROLLER 0
#define SLAVE_FPGA       8

// With i from 0 to 3 the addresses are 0x80000D0, 0x80000D4, 0x80000D8 and 0x80000DC.
#define REG_ID_CHARS     0x80000D0u  // four registers, 4 bytes apart; letter = byte 3
#define REG_SUB_FLAG     0xFE0008u
#define REG_BOARD_NUMBER 0x8000000u
// This and the next address belong to the FX10 controller and mean something only with
// CMD_FX10_READ and CMD_FX10_WRITE, not with the FPGA opcodes.
#define REG_FX10_LETTERS 4u
#define REG_FX10_RESTART 0x10u

// Low byte of the number within the 256-byte setting block; the high byte follows at 0x8B.
#define BOARD_NUMBER_OFFSET 0x8A
// Room for 34 characters and the terminator; Named cuts longer names to fit.
#define NAME_AREA_SIZE      35

// Zero is a valid board code, so unknown needs a value outside the table; test against this and
// not against 0.
#define BOARD_UNKNOWN (-1)

// ---------------------------------------------------------------------------
// Register access by slave number: 8 the FPGA, 0 the FX3 controller, any
// other number an I2C address.

// Always 1: callers judge the read by the data (preset the buffer).
static unsigned int ReadRegister(int selector, unsigned int address, uint8_t* buffer, unsigned int count,
                                 unsigned int registerWidth, bool restart)
{
    // The FPGA and the controller differ only in the opcode. registerWidth and restart matter for
    // I2C devices alone.
    if (selector == SLAVE_FPGA) {
        KRX05API_SPIFpgaRead(CMD_FPGA_READ, DEV_FPGA, address, count, buffer);
    } else if (selector == SLAVE_CONTROLLER) {
        KRX05API_SPIFpgaRead(CMD_CTRL_READ, DEV_FPGA, address, count, buffer);
    } else if (restart) {
        // One library call takes both the register number and the read. The branch below does the
        // same in two separate calls.
        KRX05API_I2CBlockRead((unsigned int)selector, address, count, buffer, registerWidth);
    } else {
        uint8_t registerBytes[2];
        unsigned int length = 1;
        // Width 0 sends the low address byte only; any other width sends two bytes, high byte
        // first, so 0x0123 goes out as 01 23.
        if (registerWidth == 0) {
            registerBytes[0] = (uint8_t)address;
        } else {
            PutBe16(registerBytes, address);
            length = 2;
        }
        // If the register number was not accepted, a read would return data from some other
        // register. Skipping it leaves the caller's preset in the buffer.
        if (KRX05API_I2COneBlockWrite((unsigned int)selector, length, 0, registerBytes) == KRXUSB20_RET_OK)
            KRX05API_I2COneBlockRead((unsigned int)selector, count, 0, buffer);
    }
    return KRXUSB20_RET_OK;
}

// Unlike ReadRegister, this passes on the status of the transfer, which KRX05API_RestartKRB
// returns to its caller.
static unsigned int WriteRegister(int selector, unsigned int address, const uint8_t* data, unsigned int length,
                                  unsigned int registerWidth)
{
    if (selector == SLAVE_FPGA)
        return KRX05API_SPIFpgaWrite(CMD_FPGA_WRITE, DEV_FPGA, address, length, data);
    // The mask keeps the address to 7 bits.
    return KRX05API_I2CBlockWrite((unsigned int)selector & 0x7F, address, length, data, registerWidth);
}

// ---------------------------------------------------------------------------
// Identification.

// FPGA images from version 0.02 (or any major version) carry the id registers.
static bool HasIdRegisters(const uint8_t* version)
{
    // Byte 1 is the minor and byte 2 the major version. 0.01 gives false, 0.02 gives true through
    // the first test, and 1.00 gives true through the second.
    return version[1] > 1 || version[2] != 0;
}

// Needs the version reply first. For images without the id registers idChars is not touched, so
// callers clear it beforehand and the tables then see zeros.
static void ReadBoardIdChars(const uint8_t* version, uint8_t* idChars)
{
    if (!HasIdRegisters(version))
        return;
    for (unsigned int i = 0; i < 4; ++i) {
        uint8_t value[4] = { 0, 0, 0, 0 };  // a failed read gives the letter 0
        ReadRegister(SLAVE_FPGA, REG_ID_CHARS + 4 * i, value, sizeof(value), 0, false);
        idChars[i] = value[3];
    }
}

static int ReadSubFlag()
{
    uint8_t value[4] = { 0, 0, 0, 1 };  // a failed read counts as SUB
    ReadRegister(SLAVE_FPGA, REG_SUB_FLAG, value, sizeof(value), 0, false);
    // Only the exact value 1 counts as SUB; 00 00 00 03, for instance, gives 0. BoardTable uses
    // the flag for first letter 'w' alone, so there a failed read selects code 38.
    return (value[0] == 0 && value[1] == 0 && value[2] == 0 && value[3] == 1) ? 1 : 0;
}

// Hands code back unchanged, so that a table entry can set the name and return its code in one
// statement. With a null nameArea or size 0 only the code is delivered, which is how
// KRX05API_GetRevision uses the tables.
static int Named(int code, const char* name, size_t nameSize, char* nameArea)
{
    if (nameArea != NULL && nameSize > 0) {
        size_t n = strlen(name);
        // One byte is kept for the terminator, so the result is always a complete string: "No
        // Device" with nameSize 4 becomes "No " and the zero.
        if (n > nameSize - 1)
            n = nameSize - 1;
        memcpy(nameArea, name, n);
        nameArea[n] = '\0';
    }
    return code;
}

// The name of a code as the board table holds it.
static int NamedBoard(int code, size_t nameSize, char* nameArea)
{
    return Named(code, BoardName(code), nameSize, nameArea);
}

// These helpers accept either case, but direct comparisons in the tables do not. 'o' equals 'O'
// after 'D' or 'E', yet after 'R', 'S', 'T' or 'U' only 'O' matches. Do not fold the letters to
// one case: 'b' and 'v' are matched in lower case only.
static bool IsU(uint8_t c)
{
    return c == 'U' || c == 'u';
}
static bool IsM(uint8_t c)
{
    return c == 'M' || c == 'm';
}
static bool IsO(uint8_t c)
{
    return c == 'O' || c == 'o';
}

// The board code (and model name) from letters 0 and 1.
static int BoardTable(size_t nameSize, char* name, const uint8_t* idChars, const uint8_t* /*version*/, int subFlag)
{
    uint8_t l0 = idChars[0];
    uint8_t l1 = idChars[1];
    switch (l0) {
    // Code 17 either way; the second letter changes only the name.
    case '3': return l1 == 'Q' ? NamedBoard(17, nameSize, name) : Named(17, "KRB-06(SDI?)", nameSize, name);
    // Returns without writing a name. The callers react to BOARD_UNKNOWN by asking Fx10BoardTable,
    // which fills it in.
    case 'C': return BOARD_UNKNOWN;  // an FX10 board: the FX10 table names it
    case 'D':
        if (IsU(l1))
            return NamedBoard(31, nameSize, name);
        if (IsM(l1))
            return NamedBoard(32, nameSize, name);
        if (IsO(l1))
            return NamedBoard(27, nameSize, name);
        // Each letter family ends in such a catch-all, so an unfamiliar second letter still gets a
        // code of its family and never reaches the FX10 table.
        return NamedBoard(33, nameSize, name);
    case 'E':
        if (IsU(l1))
            return NamedBoard(41, nameSize, name);
        if (IsM(l1))
            return NamedBoard(42, nameSize, name);
        if (IsO(l1))
            return NamedBoard(28, nameSize, name);
        if (l1 == 'P')
            return NamedBoard(29, nameSize, name);
        return NamedBoard(43, nameSize, name);
    case 'K':
        if (l1 == 'R')
            return NamedBoard(11, nameSize, name);
        if (l1 == 'b')
            return NamedBoard(24, nameSize, name);
        return NamedBoard(10, nameSize, name);
    case 'R':
    case 'S':
    case 'T':
        if (IsU(l1))
            return Named(1, "KRB-03U-MIPI", nameSize, name);
        if (l1 == 'O')
            return NamedBoard(21, nameSize, name);
        if (l1 == 'H')
            return NamedBoard(23, nameSize, name);
        if (l1 == 'b')
            return NamedBoard(22, nameSize, name);
        return Named(0, "KRB-03-MIPI", nameSize, name);
    case 'U':
        if (l1 == 'b')
            return NamedBoard(36, nameSize, name);
        if (IsU(l1))
            return NamedBoard(15, nameSize, name);
        if (l1 == 'O')
            return NamedBoard(25, nameSize, name);
        if (l1 == 'v')
            return NamedBoard(34, nameSize, name);
        if (l1 == 'R')
            return NamedBoard(35, nameSize, name);
        if (l1 == 'P')
            return NamedBoard(30, nameSize, name);
        return NamedBoard(16, nameSize, name);
    case 'X': return Named(1, "KRB-03W-MIPI", nameSize, name);
    case 'w': return subFlag == 1 ? NamedBoard(38, nameSize, name) : NamedBoard(39, nameSize, name);
    default:
        // The order of these tests decides. "OW" gives 4 and "OU" gives 1 because the second
        // letter is tested before the 'O' family, while "OM" gives 20 because that family returns
        // before the 'M' test.
        if (l1 == 'W')
            return NamedBoard(4, nameSize, name);
        if (IsU(l1))
            return NamedBoard(1, nameSize, name);
        if (l0 == 'O') {
            if (l1 == 'V')
                return Named(1, "KRT-03 (HDMI-UVC)", nameSize, name);
            if (l1 == 'H')
                return NamedBoard(26, nameSize, name);
            return NamedBoard(20, nameSize, name);
        }
        if (l1 == 'M')
            return NamedBoard(0, nameSize, name);
        // This name is provisional: the callers run Fx10BoardTable next, and it writes its own
        // name over this one.
        return Named(BOARD_UNKNOWN, "Unknown board", nameSize, name);
    }
}

// The FX10 boards keep their letters in the FX10 controller's register 4. A
// board that does not answer that read has no FX10 controller and stays
// unrecognised.
static int Fx10BoardTable(size_t nameSize, char* name)
{
    uint8_t letters[4] = { 0, 0, 0, 0 };
    // Here the status counts, unlike in ReadRegister: a failed read must stay distinct from a
    // successful read of zero letters, which is handled below as an FX10 board.
    if (KRX05API_SPIFpgaRead(CMD_FX10_READ, DEV_FPGA, REG_FX10_LETTERS, sizeof(letters), letters) != KRXUSB20_RET_OK)
        return Named(BOARD_UNKNOWN, "Unknown board", nameSize, name);
    uint8_t b0 = letters[0];
    uint8_t b1 = letters[1];
    // Both letters must match a row. If none does, 'C' falls back to code 51 and 'N' to code 56.
    if (b0 == 'C' || b0 == 'N') {
        // The board table's rows with these letters; an unknown variant is
        // the family's "KRD-03?" or "KRD-06?".
        for (const BoardTableRow& row : kBoardTable)
            if ((uint8_t)row.letter0 == b0 && (uint8_t)row.letter1 == b1)
                return NamedBoard(row.code, nameSize, name);
        return NamedBoard(b0 == 'C' ? 51 : 56, nameSize, name);
    }
    // The controller answered but holds no letters, so the board still gets an FX10 code and
    // KRX05API_RestartKRB can choose the restart method by it.
    if (b0 == 0)
        return Named(51, "Unknown FX10 board", nameSize, name);
    return Named(BOARD_UNKNOWN, "Unknown board", nameSize, name);
}

// Both ends are included, and the comparison is unsigned, so bytes from 0x80 up lie above the
// letters.
static bool InRange(uint8_t c, char first, char last)
{
    return c >= (uint8_t)first && c <= (uint8_t)last;
}

// The board number from the setting block in flash or from an FPGA register; 1 when read.
static unsigned int ReadBoardNumber(int* number, int /*driverType*/, int /*index*/, const uint8_t* idChars,
                                    const uint8_t* version)
{
    // Images without id registers have no letters to choose by and keep this address.
    unsigned int area = 0x70000;
    if (HasIdRegisters(version)) {
        uint8_t l0 = idChars[0];
        uint8_t l1 = idChars[1];
        bool updaterOfOlder = l1 == 'b' && (InRange(l0, 'R', 'T') || l0 == 'K');
        // These boards hold the number in an FPGA register instead of flash. This test has to come
        // before the choice of flash area: "DO" and "Kb" would also match the letters there.
        if (l0 == 'O' || l1 == 'O' || l1 == 'P' || updaterOfOlder) {
            // The number is in bits 3 to 5 of the last byte, so it ranges from 0 to 7: 0x2B
            // shifted right by 3 is 5, and masked with 7 stays 5.
            uint8_t value[4] = { 0, 0, 0, 0 };
            if (KRX05API_SPIFpgaRead(CMD_FPGA_READ, DEV_FPGA, REG_BOARD_NUMBER, sizeof(value), value) !=
                KRXUSB20_RET_OK)
                return 0;
            *number = (value[3] >> 3) & 7;
            return 1;
        }
        // For example, "TH" reads from 0xFF0000, while "TU" reads from 0x1F0000.
        if (InRange(l0, 'C', 'G') || l0 == 'U' || l0 == 'w' || l0 == 'K' ||
            (InRange(l0, 'R', 'T') && (l1 == 'H' || l1 == 'R')))
            area = 0xFF0000;
        else
            area = 0x1F0000;
    }
    // The number is stored low byte first: 0x34 at 0x8A and 0x12 at 0x8B give 0x1234, or 4660. On
    // a failed read *number is not changed.
    uint8_t block[256];
    if (KRX05API_SPIRead(CMD_FLASH_READ, DEV_FLASH, area, sizeof(block), block) != KRXUSB20_RET_OK)
        return 0;
    *number = block[BOARD_NUMBER_OFFSET] | (block[BOARD_NUMBER_OFFSET + 1] << 8);
    return 1;
}

// ---------------------------------------------------------------------------
// Exports.

extern "C" KRX05API_EXPORT unsigned int KRX05API_KRBVersionInfo(unsigned int n, unsigned char* buf)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    // n travels as one byte; a larger count would ask for less than it copies.
    if (n > 255 || (n > 0 && buf == NULL))
        return KRXUSB20_RET_ERROR_PARAM;
    // The count goes to the board in byte 1 and to KrxShortCommand as the reply length, and the
    // two must agree. A count of 0 is allowed with a null buf.
    uint8_t request[5] = { CMD_VERSION_INFO, (uint8_t)n, 0, 0, 0 };
    return KrxShortCommand(request, sizeof(request), n, buf);
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_GetRevision(int* boardCode, unsigned char version[8],
                                                             unsigned char idChars[4])
{
    int codeLocal = BOARD_UNKNOWN;
    uint8_t versionLocal[8] = { 0 };
    uint8_t idLocal[4] = { 0 };
    // Unwanted results go to local storage, because later steps need them anyway: the version
    // decides whether letters are read, and the letters decide the code.
    if (boardCode == NULL)
        boardCode = &codeLocal;
    if (version == NULL)
        version = versionLocal;
    if (idChars == NULL)
        idChars = idLocal;

    // The status is ignored. If the reply fails and version was zero, HasIdRegisters is false, no
    // letters are read, and the code can then come only from the FX10 table.
    KRX05API_KRBVersionInfo(8, version);
    ReadBoardIdChars(version, idChars);
    int subFlag = ReadSubFlag();
    int code = BoardTable(0, NULL, idChars, version, subFlag);
    // The FX10 controller is asked only when the FPGA letters give no board, which spares other
    // boards a command meant for a different controller.
    if (code == BOARD_UNKNOWN)
        code = Fx10BoardTable(0, NULL);
    *boardCode = code;
    return KRXUSB20_RET_OK;
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_GetBoardInfo(int driverType, int index, char* name, size_t nameSize,
                                                              int* boardNumber)
{
    // At least one result must be wanted, and a name buffer needs room for the terminator.
    if ((name == NULL && boardNumber == NULL) || (name != NULL && nameSize == 0))
        return KRXUSB20_RET_ERROR_PARAM;

    if (KRX05API_OpenEx(2, index, driverType) != KRXUSB20_RET_OK) {
        if (name != NULL)
            Named(0, "No Device", nameSize, name);
        KRX05API_Close(2);
        return 0;
    }
    uint8_t version[8] = { 0 };
    uint8_t idChars[4] = { 0 };
    char nameArea[NAME_AREA_SIZE] = { 0 };
    // Four bytes are enough, since HasIdRegisters looks only at bytes 1 and 2.
    KRX05API_KRBVersionInfo(4, version);
    ReadBoardIdChars(version, idChars);
    int subFlag = ReadSubFlag();
    // The name is built in the local area first, so the tables work the same with any nameSize;
    // the copy to the caller is cut to fit at the end.
    if (BoardTable(sizeof(nameArea), nameArea, idChars, version, subFlag) == BOARD_UNKNOWN)
        Fx10BoardTable(sizeof(nameArea), nameArea);
    KRX05API_Close(2);

    if (boardNumber != NULL)
        ReadBoardNumber(boardNumber, driverType, index, idChars, version);
    if (name != NULL)
        Named(0, nameArea, nameSize, name);
    return KRXUSB20_RET_OK;
}

extern "C" KRX05API_EXPORT unsigned int KRX05API_RestartKRB(void)
{
    if (g_pUsbDevice == NULL)
        return KRXUSB20_RET_ERROR_NOT_OPEN;
    int code = BOARD_UNKNOWN;
    uint8_t version[8] = { 0 };
    uint8_t idChars[4] = { 0 };
    // Always KRXUSB20_RET_OK, and it remains the return value for FX10 boards. On the other path
    // the status of the second register write replaces it.
    unsigned int result = KRX05API_GetRevision(&code, version, idChars);

    // FX10 boards restart through a single controller register, the others through two FPGA
    // registers. The code must therefore be known before anything is written.
    if (IsInBoardSet(FX10_BOARDS, code)) {
        const uint8_t restart[4] = { 0x01, 0x00, 0x00, 0x00 };
        KRX05API_SPIFpgaWrite(CMD_FX10_WRITE, DEV_FPGA, REG_FX10_RESTART, sizeof(restart), restart);
    } else {
        // The pair is 0x80000F8 then 0x80000FC for the large-flash boards, and 0x800008C then
        // 0x8000084 for the rest. In the second pair the higher address comes first, so the two
        // writes cannot be merged into one ascending block.
        unsigned int first = IsInBoardSet(LARGE_FLASH_FX3_BOARDS, code) ? 0x80000F8u : 0x800008Cu;
        unsigned int second = IsInBoardSet(LARGE_FLASH_FX3_BOARDS, code) ? 0x80000FCu : 0x8000084u;
        const uint8_t arm[4] = { 0x00, 0x00, 0x00, 0x08 };
        const uint8_t go[4] = { 0x00, 0x00, 0x00, 0x80 };
        // The status of this write is dropped; the second write follows in either case.
        WriteRegister(SLAVE_FPGA, first, arm, sizeof(arm), 0);
        result = WriteRegister(SLAVE_FPGA, second, go, sizeof(go), 0);
    }
    // Done on both paths, whatever the writes gave, so a failed restart also leaves the caller to
    // open the board again.
    KRX05API_Close(2);
    return result;
}
