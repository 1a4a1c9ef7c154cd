// The information dialog's status report: the selected board's registers read
// through a register source and turned into CR LF lines of text. Which
// registers are read, and how they are printed, depends on the board's model
// name and board code. The dialogs only show the text.
#pragma once

#include <string>

// FPGA register of the Auto Recovery switch, and the value that switches it on.
const unsigned REG_AUTO_RECOVERY = 0x10000070;
const unsigned AUTO_RECOVERY_ON_VALUE = 0x00800000;
const unsigned AUTO_RECOVERY_MASK = 0x0080FFFF;

// Where the report's registers come from. A read returns false when it failed;
// the report then shows the value as not read, never what the source left in
// it.
class CInfoRegisterSource {
public:
    virtual ~CInfoRegisterSource() {}

    // 4 bytes of FPGA register reg (slave 8), big-endian.
    virtual bool ReadFpgaRegister(unsigned reg, unsigned* value) = 0;
    // 4 bytes of USB-controller register reg (slave 0), big-endian.
    virtual bool ReadControllerRegister(unsigned reg, unsigned* value) = 0;
    // One byte of register reg of the I2C device at the 7-bit address (one
    // address byte, repeated-start read).
    virtual bool ReadReceiverRegister(int address, unsigned reg, unsigned char* value) = 0;
    // 4 bytes big-endian into FPGA register reg; the result is not looked at.
    virtual void WriteFpgaRegister(unsigned reg, unsigned value) = 0;
};

// A register's value as the report got it. A value not read prints as
// kNotReadText, and no line is derived from it.
struct InfoValue {
    unsigned value;
    bool read;
};
extern const char* const kNotReadText;
// The report's first line when any of its reads failed.
extern const char* const kReadsFailedLine;

class CBoardInfoReport {
public:
    // boardName: the model name as the library reports it; boardCode: its BoardCode.
    CBoardInfoReport(CInfoRegisterSource& source, const std::string& boardName, int boardCode);

    // One tick of the board control application's report, built from empty.
    // When a read failed, the report begins with kReadsFailedLine.
    std::string Build();
    // One tick of the board updater's shorter report (BoardInfoUpdater.cpp).
    std::string BuildUpdater();

    // Pieces the board updater's report shares.
    // The FPGA custom code: the low bytes of 0x080000D0..DC, up to the first
    // zero; kNotReadText when a register before that zero was not read.
    std::string FpgaCustomCode();
    // The HDMI receiver lines, "HDMI Width" to "Color Depth", after the
    // receiver's status latch is set.
    void AppendHdmiReceiver(std::string& text);
    // The FPGA's HDMI input lines, "HRI_DEPP" to "HRI_PERIOD".
    void AppendHdmiRate(std::string& text);

private:
    bool NameBeginsWith(const char* prefix) const;
    bool NameIs(const char* name) const;
    // The registers; a failed read gives a value not read and is remembered
    // for the report's first line.
    InfoValue Fpga(unsigned reg);
    InfoValue Controller(unsigned reg);
    InfoValue Receiver(int address, unsigned reg);
    // The text as built, after kReadsFailedLine when a read failed.
    std::string Finished(const std::string& text) const;
    // value printed by a hexadecimal format (one unsigned argument), or kNotReadText.
    static std::string Shown(const InfoValue& value, const char* format);
    // value as a signed decimal, or kNotReadText.
    static std::string Decimal(const InfoValue& value);

    void AppendCustomCodes(std::string& text);
    void AppendDpInput(std::string& text);
    void AppendDpOutput(std::string& text);
    void AppendGeneral(std::string& text);
    void AppendMipiReceiver(std::string& text);
    void AppendDataType(std::string& text, const InfoValue& dataType);
    void AppendPacketHeaders(std::string& text);

    // The video-path and timing-check registers both reports begin with, read
    // in this order, and their lines "VPB_SYS" to "TCB_SYS".
    struct VideoPath {
        InfoValue vpbSys, vpbPf, vpbErr, tcbSync, tcbSys, depp, depr;
    };
    VideoPath ReadVideoPath();
    static void AppendVideoPath(std::string& text, const VideoPath& path);

    CInfoRegisterSource& m_source;
    std::string m_name;
    int m_code;
    bool m_readFailed;  // a read of the report being built failed
};

// The Auto Recovery switch: offered on the boards of AUTO_RECOVERY_BOARDS, or
// on every board when the command line's first word is "-debug" (any case).
bool IsAutoRecoveryOffered(int boardCode, const char* firstWord);

enum AutoRecoveryState { AUTO_RECOVERY_UNKNOWN, AUTO_RECOVERY_ON, AUTO_RECOVERY_OFF };
// The state shown for a read of REG_AUTO_RECOVERY: unknown when the read failed.
AutoRecoveryState AutoRecoveryStateOf(bool readOk, unsigned value);
