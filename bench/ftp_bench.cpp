// A 100 MiB download from pyftpdlib on 127.0.0.1 in passive mode, to a local file: our client
// driven by Update in an unpaced loop beside libcurl fetching the same URL.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "corvex/testing.h"

namespace {

// Written in 1 MiB blocks, so the file is exactly 100 blocks.
constexpr size_t kFileSize = 100u << 20;
const char kUser[] = "bench";
const char kPassword[] = "bench-pw";

// The served folder, the server and the framework's state, for the span of one benchmark.
class CFtpSite {
public:
  CFtpSite() {
    char tmpl[] = "/tmp/corvex-ftpbench-XXXXXX";
    // Remembers the current directory and moves into a fresh unique one, where every relative path
    // below resolves.
    if (!mkdtemp(tmpl) || !getcwd(old, sizeof(old)) || chdir(tmpl) != 0) abort();
    dir = tmpl;
    std::filesystem::create_directory("served");
    WriteServedFile();
    StartServer();
    // The framework state is created after the server fork, and the destructor resets it before
    // stopping the server.
    globals.emplace();
  }
  ~CFtpSite() {
    globals.reset();
    // The server is stopped and reaped before leaving the directory and deleting it.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    if (chdir(old) != 0) abort();
    std::filesystem::remove_all(dir);
  }

  std::string Url() const {
    return std::string("ftp://") + kUser + ":" + kPassword + "@127.0.0.1:" + std::to_string(port) +
           "/big.bin";
  }

  XUWORD port = 0;

private:
  static void WriteServedFile() {
    FILE* f = fopen("served/big.bin", "wb");
    if (!f) abort();
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < kFileSize; i += block.size()) {
      for (size_t j = 0; j < block.size(); j++)
        block[j] = static_cast<char>((i + j) * 2654435761u >> 24);
      if (fwrite(block.data(), 1, block.size(), f) != block.size()) abort();
    }
    fclose(f);
  }

  void StartServer() {
    const std::string script = std::string(CORVEX_SOURCE_DIR) + "/corvex/tests/comm/ftp_pyftpd.py";
    int out[2];
    if (pipe(out) != 0) abort();
    server = fork();
    if (server == 0) {
      // The script's standard output goes into the pipe, and its first line carries the port. If
      // exec fails, the child exits with 127. The parent then reads end of file, atoi gives 0, and
      // it aborts.
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      execl("/usr/bin/python3", "python3", script.c_str(), "served", kUser, kPassword, nullptr);
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    port = static_cast<XUWORD>(atoi(line.c_str()));
    if (port == 0) abort();
  }

  char old[4096];
  std::string dir;
  pid_t server = -1;
  std::optional<CGlobalsScope> globals;
};

void FtpDownloadOurs(benchmark::State& state) {
  CFtpSite site;
  CFTP ftp;
  // Update is pumped until the login completes. Any event reported before then is treated as a
  // failure.
  if (!ftp.Connect("127.0.0.1", site.port, kUser, kPassword, FTP_PASSIVE)) abort();
  TFTPStatus s{};
  while (s.state != FTP_STATE_READY) {
    ftp.Update();
    ftp.GetStatus(&s);
    if (s.event) abort();
  }
  for (auto _ : state) {
    // Each iteration fetches the file again into got.bin. It is polled until an event appears,
    // which must be completion with the full byte count.
    if (!ftp.RetrieveFile("got.bin", "big.bin", 0)) abort();
    do {
      ftp.Update();
      ftp.GetStatus(&s);
    } while (!s.event);
    if (s.event != FTP_EVENT_DONE || s.received != kFileSize) abort();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  // curl passes a size of 1, so the returned item count equals the bytes written. A short write
  // makes curl fail the transfer.
  return fwrite(data, size, count, static_cast<FILE*>(file));
}

void FtpDownloadCurl(benchmark::State& state) {
  CFtpSite site;
  CURL* curl = curl_easy_init();
  const std::string url = site.Url();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
  for (auto _ : state) {
    // Reopened with "wb" each iteration, truncating the previous copy. The easy handle is kept, so
    // curl may reuse its connection.
    FILE* f = fopen("curl.bin", "wb");
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, f);
    if (curl_easy_perform(curl) != CURLE_OK) abort();
    if (fclose(f) != 0) abort();
  }
  curl_easy_cleanup(curl);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

}  // namespace

BENCHMARK(FtpDownloadOurs)
    ->Name("FtpDownload100MiB/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FtpDownloadCurl)
    ->Name("FtpDownload100MiB/curl")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
