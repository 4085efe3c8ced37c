// Ed25519 signatures over whole files, made by openssl(1) at test time and checked by the
// platform's call: what holds, and each way a signature, key or file can fail.
#include "corvex/platform/signature.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "corvex/core/testing/failpoints.h"
#include "corvex/tests/support/fixture.h"
#include "corvex/tests/support/output.h"

class SignatureTest : public CorvexTest {
protected:
  void SetUp() override {
    CorvexTest::SetUp();
    int status = 0;
    Output("openssl genpkey -algorithm ed25519 -out private.pem 2>&1 && "
           "openssl pkey -in private.pem -pubout -out public.pem 2>&1 && "
           "openssl genpkey -algorithm ed25519 -out other.pem 2>&1 && "
           "openssl pkey -in other.pem -pubout -out other_public.pem 2>&1 && "
           "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ec.pem 2>&1 && "
           "openssl pkey -in ec.pem -pubout -out ec_public.pem 2>&1",
           &status);
    ASSERT_EQ(status, 0);
    WriteFile("program", std::string("\x7f" "ELF program bytes\0\xff", 21));
  }
  // The signature of `file` by the private key `key`, made by openssl.
  std::string Sign(const std::string& key, const std::string& file) {
    int status = 0;
    Output("openssl pkeyutl -sign -rawin -inkey " + key + " -in " + file + " -out sig 2>&1",
           &status);
    EXPECT_EQ(status, 0);
    return ReadFile("sig");
  }
  XLONG Verify(const char* key, const char* file, const std::string& sig) {
    return xVerifyFileSignature(key, file, reinterpret_cast<const XUBYTE*>(sig.data()),
                                static_cast<XULONG>(sig.size()));
  }
};

TEST_F(SignatureTest, OnlyTheOperatorsSignatureOverTheSameBytesHolds) {
  const std::string good = Sign("private.pem", "program");
  ASSERT_EQ(good.size(), 64u);
  EXPECT_EQ(Verify("public.pem", "program", good), 1) << LastError();

  std::string flipped = good;
  flipped[10] ^= 1;
  struct Case {
    const char *what, *key, *file;
    std::string sig, error;
  } cases[] = {
      {"one bit of the signature", "public.pem", "program", flipped,
       "xVerifyFileSignature: The signature of program does not hold"},
      {"another key's signature", "public.pem", "program", Sign("other.pem", "program"),
       "xVerifyFileSignature: The signature of program does not hold"},
      {"checked with another key", "other_public.pem", "program", good,
       "xVerifyFileSignature: The signature of program does not hold"},
      {"a signature cut short", "public.pem", "program", good.substr(0, 63),
       "xVerifyFileSignature: The signature of program is not 64 bytes"},
      {"a signature too long", "public.pem", "program", good + "x",
       "xVerifyFileSignature: The signature of program is not 64 bytes"},
      {"no key file", "missing.pem", "program", good,
       "xVerifyFileSignature: Unable to read the public key missing.pem"},
      {"the private key where the public one belongs", "private.pem", "program", good,
       "xVerifyFileSignature: Unable to read the public key private.pem"},
      {"a key of another kind", "ec_public.pem", "program", good,
       "xVerifyFileSignature: The key ec_public.pem is no Ed25519 key"},
      {"no file", "public.pem", "missing", good,
       "xVerifyFileSignature: Unable to read missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Verify(c.key, c.file, c.sig), 0);
    EXPECT_EQ(LastError(), c.error);
  }
  // The same bytes changed after signing.
  WriteFile("program", std::string("\x7f" "ELF program bytes\0\xfe", 21));
  EXPECT_EQ(Verify("public.pem", "program", good), 0);
}

// A large file is checked where it lies, not copied into memory: with the process's heap and
// private memory held to 8 MiB more than it has, a 32 MiB file's signature still holds (and a
// changed byte at its end is still found).
TEST_F(SignatureTest, ALargeFileIsCheckedWithoutACopyInMemory) {
  constexpr long kSize = 32L << 20;
  WriteFile("large", "start of the file");
  ASSERT_EQ(truncate("large", kSize - 1), 0);
  {
    std::ofstream end("large", std::ios::binary | std::ios::app);
    end << 'e';
  }
  const std::string good = Sign("private.pem", "large");
  ASSERT_EQ(good.size(), 64u);
  // 0: it holds; 1: it does not; 2: the limit could not be set.
  const auto checkInChild = [&] {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      long data = -1;
      std::ifstream status("/proc/self/status");
      for (std::string line; std::getline(status, line);)
        if (line.compare(0, 7, "VmData:") == 0) data = std::stol(line.substr(7));
      const rlim_t limit = static_cast<rlim_t>(data) * 1024 + (8 << 20);
      const rlimit r{limit, limit};
      if (data < 0 || setrlimit(RLIMIT_DATA, &r) != 0) _exit(2);
      _exit(Verify("public.pem", "large", good) == 1 ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  };
  EXPECT_EQ(checkInChild(), 0);
  {
    std::fstream end("large", std::ios::binary | std::ios::in | std::ios::out);
    end.seekp(kSize - 1);
    end << 'f';
  }
  EXPECT_EQ(checkInChild(), 1);
}

namespace {

// How the file under check changes once it is mapped, before it is read.
void (*changeMapped)(const char* file) = nullptr;
void ChangeMapped(const char* file) {
  xTestSignatureHookAfterMap(nullptr);
  changeMapped(file);
}

}  // namespace

// A file cut or grown while its signature is checked is reported as changed: the check reads
// no page the file no longer has (that ended the process with SIGBUS) and says why it failed.
TEST_F(SignatureTest, AFileChangedDuringTheCheckIsReportedNotFatal) {
  constexpr long kSize = 1L << 20;
  struct Case {
    const char* what;
    void (*change)(const char* file);
  } cases[] = {
      {"cut to its first bytes", [](const char* f) { (void)!truncate(f, 100); }},
      {"cut to nothing", [](const char* f) { (void)!truncate(f, 0); }},
      {"cut at a page's middle", [](const char* f) { (void)!truncate(f, kSize / 2 + 2048); }},
      {"grown", [](const char* f) { (void)!truncate(f, kSize * 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("large", "start of the file");
    ASSERT_EQ(truncate("large", kSize), 0);
    const std::string good = Sign("private.pem", "large");
    ASSERT_EQ(good.size(), 64u);
    changeMapped = c.change;
    // In a child: without its guard the check ends the process.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      xTestSignatureHookAfterMap(ChangeMapped);
      const XLONG result = Verify("public.pem", "large", good);
      _exit(result == 0 &&
                    LastError() == "xVerifyFileSignature: The file large changed during the check"
                ? 0
                : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  }
  // Unchanged, the same check holds.
  WriteFile("large", "start of the file");
  ASSERT_EQ(truncate("large", kSize), 0);
  EXPECT_EQ(Verify("public.pem", "large", Sign("private.pem", "large")), 1) << LastError();
}
