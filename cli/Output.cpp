#include "cli/Output.h"

#include "cli/CliCore.h"
#include "cli/Echo.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file of the run, removed by the signal handler should the
// run be interrupted; one at a time is all ostrel-cli ever writes.
char g_tempPath[4096];
volatile std::sig_atomic_t g_haveTemp = 0;

extern "C" void RemoveTempAndDie(int signal) {
    if (g_haveTemp)
        ::unlink(g_tempPath);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    std::raise(signal);
}

void WatchSignals(const std::string& temp) {
    if (temp.size() >= sizeof g_tempPath)
        return;
    std::memcpy(g_tempPath, temp.c_str(), temp.size() + 1);
    g_haveTemp = 1;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction action {};
        action.sa_handler = RemoveTempAndDie;
        sigemptyset(&action.sa_mask);
        // A signal the caller chose to ignore stays ignored.
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

void UnwatchSignals() {
    g_haveTemp = 0;
}

} // namespace

int WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t wrote = ::write(fd, data.data(), data.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno;
        if (wrote == 0)
            return EIO;
        data.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return 0;
}

CBufferedOutput::CBufferedOutput(int fd, std::string* text) : m_fd(fd), m_text(text) {
    m_buffer.reserve(kBlock + 4096);
}

bool CBufferedOutput::Flush() {
    if (m_error == 0) {
        if (m_fd < 0)
            m_text->append(m_buffer);
        else
            m_error = WriteAll(m_fd, m_buffer);
    }
    m_buffer.clear();
    return m_error == 0;
}

COutputFile::COutputFile(const std::string& path) : m_path(path) {
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        m_fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (m_fd < 0)
            throw CCliError(EchoText(path) + ": cannot open: " + ErrorText(errno));
        return;
    }
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    m_temp = dir + "." + base + ".XXXXXX";
    m_fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        m_temp.clear();
        throw CCliError(EchoText(path) + ": cannot create a file beside it: " + ErrorText(error));
    }
    WatchSignals(m_temp);
    // mkostemp makes the file private; the result gets the mode the name
    // had, or the one a new file would get.
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(m_fd, mode);
}

COutputFile::~COutputFile() {
    if (!m_done)
        Abandon();
}

void COutputFile::Abandon() {
    m_done = true;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        UnwatchSignals();
    }
}

void COutputFile::Commit(int writeError) {
    int error = writeError;
    if (error == 0) {
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0)
            error = errno;
    }
    if (error == 0 && !m_temp.empty() && ::rename(m_temp.c_str(), m_path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        Abandon();
        throw CCliError(EchoText(m_path) + ": cannot write: " + ErrorText(error));
    }
    m_done = true;
    if (!m_temp.empty())
        UnwatchSignals();
}
