#include "cli/CliCore.h"
#include "cli/Output.h"
#include "cli/RunCli.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// A standard stream the caller closed would otherwise be the number the next
// opened file gets, and output meant for the terminal would land in it.
// /dev/null opened the other way round keeps the number taken and makes
// every read or write on it fail, which is then reported.
void HoldClosedStandardStreams() {
    for (const int fd : {0, 1, 2}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    HoldClosedStandardStreams();
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::string out;
    std::string err;
    CliIo io{out, err, 0, 1, 2};
    int status = RunCli(args, io);
    if (const int error = WriteAll(1, out); error != 0) {
        err =
            std::string(kProgram) + ": cannot write to standard output: " + ErrorText(error) + "\n";
        status = kCliUsageError;
    }
    WriteAll(2, err);
    return status;
}
