/*
 * Runs a Python script as a child process for the lifetime of an object, and makes certificates by
 * running openssl. The constructor forks and then blocks until the child prints its port through a
 * pipe; URLs are built from that port. Requests come back through a log file that the child writes
 * and the destructor removes.
 */
#include "tests/portable/support/stand_in_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

std::string LogPath() {
    char path[] = "/tmp/stand-in-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0)
        close(fd);
    return path;
}

}  // namespace

StandInServer::StandInServer(const std::string& script, const std::vector<std::string>& arguments) : fLog(LogPath()) {
    // Everything the child needs is made before the fork: it may only call what is safe there.
    std::vector<std::string> all = {"python3", script, fLog};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must not change from here until the
    // exec.
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int output[2];
    if (pipe(output) != 0)
        return;
    fChild = fork();
    if (fChild == 0) {
        dup2(output[1], 1);
        close(output[0]);
        execvp("python3", argv.data());
        // Leaves without running the parent's exit handlers or flushing its copied stdio buffers.
        _exit(127);
    }
    // With this copy open, the read below would never see the end of the pipe if the child died
    // before printing.
    close(output[1]);
    if (FILE* from = fdopen(output[0], "r")) {
        if (std::fscanf(from, "%d", &fPort) != 1)
            fPort = 0;
        std::fclose(from);
    } else {
        close(output[0]);
    }
}

StandInServer::~StandInServer() {
    // Stays -1 when the pipe or the fork failed, and kill with -1 would signal every process it
    // may reach.
    if (fChild > 0) {
        kill(fChild, SIGTERM);
        // Reaps the child, so it can no longer write to the log when that is removed.
        waitpid(fChild, nullptr, 0);
    }
    unlink(fLog.c_str());
}

std::string StandInServer::Url(const std::string& path, bool secure) const {
    return std::string(secure ? "https" : "http") + "://127.0.0.1:" + std::to_string(fPort) + path;
}

std::vector<std::string> StandInServer::Requests() const {
    std::vector<std::string> lines;
    std::istringstream log(ReadWholeFile(fLog));
    for (std::string line; std::getline(log, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

TestCertificates MakeTestCertificates(const std::string& folder) {
    const TestCertificates made = {folder + "/authority.pem", folder + "/server.pem", folder + "/server.key"};
    const std::string authorityKey = folder + "/authority.key", request = folder + "/server.csr";
    const std::string extensions = folder + "/extensions.cnf";
    if (FILE* file = std::fopen(extensions.c_str(), "w")) {
        std::fputs("subjectAltName=IP:127.0.0.1\n", file);
        std::fclose(file);
    }
    // The order matters: the last step signs the second's request with the first's authority.
    const std::vector<std::vector<std::string>> steps = {
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         authorityKey, "-out", made.authority, "-days", "2", "-subj", "/CN=Test Authority"},
        {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", made.key,
         "-out", request, "-subj", "/CN=127.0.0.1"},
        {"openssl", "x509", "-req", "-in", request, "-CA", made.authority, "-CAkey", authorityKey, "-CAcreateserial",
         "-out", made.certificate, "-days", "2", "-extfile", extensions},
    };
    for (const auto& step : steps)
        if (RunProgram(step).status != 0)
            return {};
    return made;
}
