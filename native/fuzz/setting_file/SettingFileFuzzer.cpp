// Register setting files: any bytes as the file's contents, run through the
// interpreter (the dialect chosen by KR_FUZZ_DIALECT) against a board that
// answers every request, except those for register 0xEE, which fail (so the
// error paths with their line messages run too).
#include "SettingFileInterpreter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

const unsigned int kFailingRegister = 0xEE;

class CFuzzBoard : public CSettingFileTarget {
public:
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool WriteNoOpen(int, unsigned int reg, const unsigned char* data, int len, int) override
    {
        // Every byte the interpreter passes is read, so a wrong length shows.
        for (int i = 0; i < len; ++i)
            m_sum += data[i];
        return reg != kFailingRegister;
    }
    bool ReadNoOpen(int, unsigned int reg, unsigned char* data, int len, int, int) override
    {
        std::memset(data, 0xA5, static_cast<size_t>(len));
        return reg != kFailingRegister;
    }
    void ReportError(unsigned int) override {}
    void ReportErrorText(const std::string& text) override { m_sum += text.size(); }
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        m_sum += text.size() + caption.size();
    }
    void Wait(int) override {}
    std::string GetSlaveText() override { return "50"; }
    int GetAddressWidth() override { return 0; }
    void NotifyRunEnd() override {}

private:
    size_t m_sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzBoard board;
    CSettingFileInterpreter interpreter(board, KR_FUZZ_DIALECT);
    interpreter.RunText(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
