// Children.cpp - starting the benchmark's programs, reading what they print,
// and ending one in the middle of its command.
#include "Children.h"
#include "testing/Launch.h"
#include "testing/SimHostProcess.h"
#include "BenchSupport.h"

namespace {

// A pipe whose one end the program inherits: its standard output
// (toChild false) or its standard input.
bool InheritedPipe(bool toChild, HANDLE* ours, HANDLE* theirs)
{
    // The TRUE makes both ends inheritable at creation, since one call makes the pair. Our own end
    // loses the flag again below.
    SECURITY_ATTRIBUTES inherit = { sizeof(inherit), NULL, TRUE };
    HANDLE readEnd = NULL, writeEnd = NULL;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return false;
    *ours = toChild ? writeEnd : readEnd;
    *theirs = toChild ? readEnd : writeEnd;
    // Without this the program would inherit a copy of our end too. For a standard input pipe it
    // would then hold a write end itself, and closing ours would never show it the end of its
    // input.
    SetHandleInformation(*ours, HANDLE_FLAG_INHERIT, 0);
    return true;
}

// Everything in the pipe now, without waiting for more.
void TakeAvailable(HANDLE pipe, std::string* text)
{
    DWORD available = 0;
    char buffer[256];
    // The peek comes first because ReadFile on an empty pipe blocks as long as someone holds the
    // write end. 600 waiting bytes are taken as 256, 256 and 88. An empty pipe whose write end is
    // closed makes the peek fail, which ends the loop as well.
    while (PeekNamedPipe(pipe, NULL, 0, NULL, &available, NULL) && available > 0) {
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, sizeof(buffer), &got, NULL) || got == 0)
            return;
        text->append(buffer, got);
    }
}

// Asks the host until it gives the answer, for at most kProgramMostMs.
bool WaitForAnswer(CSimHostProcess* host, const std::string& command, const std::string& answer)
{
    const double until = BenchSeconds() * 1000.0 + kProgramMostMs;
    while (BenchSeconds() * 1000.0 < until) {
        if (host->Command(command) == answer)
            return true;
        Sleep(5);
    }
    return false;
}

}  // namespace

bool RunToEnd(const std::string& commandLine, std::string* output, double* ms)
{
    output->clear();
    HANDLE readEnd = NULL, writeEnd = NULL;
    if (!InheritedPipe(false, &readEnd, &writeEnd)) {
        *output = "cannot make a pipe: " + SystemErrorText(GetLastError());
        return false;
    }
    LaunchOptions options;
    // Output and errors share one pipe, so a program's error message also ends up in *output.
    options.output = writeEnd;
    options.error = writeEnd;
    PROCESS_INFORMATION info = {};
    std::string error;
    const double started = BenchSeconds() * 1000.0;
    const bool launched = LaunchProgram(commandLine, options, &info, &error);
    // Our copy of the write end may go only after the launch, when the program has inherited its
    // own. It is closed whether or not the launch worked.
    CloseHandle(writeEnd);
    if (!launched) {
        CloseHandle(readEnd);
        *output = error;
        return false;
    }
    // What it prints is a line or two: the pipe holds it whole until read.
    const bool ended = WaitForSingleObject(info.hProcess, kProgramMostMs) == WAIT_OBJECT_0;
    *ms = BenchSeconds() * 1000.0 - started;
    // TerminateProcess only begins the ending. The second wait makes sure nothing is still being
    // written when the pipe is emptied below.
    if (!ended) {
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, INFINITE);
    }
    // The process has ended here, so one pass without waiting gets all that it printed. The exit
    // code is not looked at: true means only that the program ended by itself.
    TakeAvailable(readEnd, output);
    CloseHandle(readEnd);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    if (!ended)
        *output = "hung (ended after " + std::to_string(kProgramMostMs / 1000) + " s): " + *output;
    return ended;
}

bool EndWhileWaiting(const std::string& commandLine, CSimHostProcess* host, const std::string& board,
                     std::string* error)
{
    PROCESS_INFORMATION info = {};
    if (!LaunchProgram(commandLine, LaunchOptions(), &info, error))
        return false;
    const bool waiting = WaitForAnswer(host, "waiting " + board, "ok 1");
    // Taken before the program is ended, so that the error text tells how it stood by itself and
    // not that it was terminated here.
    const std::string state = ProcessState(info.hProcess);
    // Ended on both outcomes, so that no program outlives the call even when the board never held
    // its read.
    TerminateProcess(info.hProcess, 1);
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    if (!waiting) {
        *error = "the board never held a read of the program that was to be ended; the program " + state;
        return false;
    }
    // As on Windows, its handle is closed (its read cancelled) before
    // anything else happens; the host learns of it from the pipe.
    if (!WaitForAnswer(host, "handles " + board, "ok 0")) {
        *error = "the ended program's handle stayed open at the host";
        return false;
    }
    return true;
}

CTurnProgram::~CTurnProgram()
{
    // Harmless after an explicit Finish, which sets each handle to NULL as it closes it.
    Finish();
}

bool CTurnProgram::Start(const std::string& commandLine, std::string* error)
{
    HANDLE childInput = NULL, childOutput = NULL;
    if (!InheritedPipe(true, &m_input, &childInput) || !InheritedPipe(false, &m_output, &childOutput)) {
        *error = "cannot make a pipe: " + SystemErrorText(GetLastError());
        return false;
    }
    LaunchOptions options;
    options.input = childInput;
    options.output = childOutput;
    options.error = childOutput;
    PROCESS_INFORMATION info = {};
    const bool launched = LaunchProgram(commandLine, options, &info, error);
    // The program has its own copies by now. If the launch failed, our two ends stay in the
    // members until Finish closes them.
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (!launched)
        return false;
    CloseHandle(info.hThread);
    m_process = info.hProcess;
    return true;
}

bool CTurnProgram::Send(const std::string& line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    // False before Start and after Finish, when there is no input, and also when the program's end
    // of the pipe is gone or only part of the text was written.
    return m_input != NULL && WriteFile(m_input, text.data(), (DWORD)text.size(), &written, NULL) &&
           written == text.size();
}

bool CTurnProgram::ReadLine(std::string* line)
{
    const double until = BenchSeconds() * 1000.0 + kProgramMostMs;
    for (;;) {
        // m_pending keeps what was read beyond the last line returned. With "a\r\nb" in it, this
        // call gives "a" and leaves "b" for the next one.
        const size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            *line = m_pending.substr(0, end);
            if (!line->empty() && line->back() == '\r')
                line->pop_back();
            m_pending.erase(0, end + 1);
            return true;
        }
        const size_t before = m_pending.size();
        TakeAvailable(m_output, &m_pending);
        // New bytes may complete a line, so they are searched before the clock and the process are
        // asked.
        if (m_pending.size() > before)
            continue;
        if (BenchSeconds() * 1000.0 >= until || WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0) {
            // What it printed before it ended is in the pipe still.
            TakeAvailable(m_output, &m_pending);
            // Lines left by an ended program are still handed out one per call. Only when no whole
            // line remains does the call fail, with the unfinished rest in *line.
            if (m_pending.find('\n') != std::string::npos)
                continue;
            *line = m_pending;
            return false;
        }
        Sleep(1);
    }
}

void CTurnProgram::Finish()
{
    // The input is closed before the wait because its end is what tells a program reading lines
    // that no more will come. One that has not ended after kProgramMostMs is terminated.
    if (m_input != NULL) {
        CloseHandle(m_input);
        m_input = NULL;
    }
    if (m_process != NULL) {
        if (WaitForSingleObject(m_process, kProgramMostMs) != WAIT_OBJECT_0) {
            TerminateProcess(m_process, 1);
            WaitForSingleObject(m_process, INFINITE);
        }
        CloseHandle(m_process);
        m_process = NULL;
    }
    // Closed last, so that the program can still print while it is ending without meeting a broken
    // pipe.
    if (m_output != NULL) {
        CloseHandle(m_output);
        m_output = NULL;
    }
}
