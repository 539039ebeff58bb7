// The one limits mechanism of the helper programs, on small shell helpers:
// each limit ends a helper that passes it and the end names the limit; the
// CPU and address-space limits are those of the helper's own process; what
// a helper is given and gives back passes whole; a helper that cannot start
// says why; a kill from another thread ends a helper that waits.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <thread>

#include "platform/helper_process.h"
#include "tests/support/test_support.h"

namespace {

using platform::HelperEnd;
using platform::HelperLimits;
using platform::HelperProcess;

HelperLimits SmallLimits() {
  HelperLimits limits;
  limits.CpuSeconds = 1;
  limits.AddressSpaceBytes = 512LL << 20;
  limits.OutputBytes = 1 << 20;
  limits.WallMilliseconds = 20000;
  return limits;
}

QStringList Shell(const char *script) { return {QStringLiteral("-c"), QString::fromUtf8(script)}; }

}  // namespace

TEST(helpers, EachLimitEndsTheHelperAndIsNamed) {
  HelperLimits shortWait = SmallLimits();
  shortWait.WallMilliseconds = 300;
  const struct {
    const char *name;
    const char *script;
    HelperLimits limits;
    HelperEnd end;
    const char *text;
  } cases[] = {
      {"CPU time", "while :; do :; done", SmallLimits(), HelperEnd::TimedOut, "tog för lång tid"},
      {"wall clock", "sleep 30", shortWait, HelperEnd::TimedOut, "tog för lång tid"},
      {"output", "while :; do echo 0123456789abcdef0123456789abcdef; done", SmallLimits(), HelperEnd::TooMuchOutput,
       "gav för mycket data"},
      {"memory (the helpers' exit code)", "exit 3", SmallLimits(), HelperEnd::OutOfMemory, "behövde för mycket minne"},
      {"crash", "kill -SEGV $$", SmallLimits(), HelperEnd::Crashed, "avbröts av ett fel"},
      {"own exit", "echo klar; exit 1", SmallLimits(), HelperEnd::Exited, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QElapsedTimer clock;
    clock.start();
    HelperProcess helper;
    ASSERT_TRUE(helper.start(QStringLiteral("/bin/sh"), Shell(c.script), c.limits));
    helper.readAll();
    EXPECT_EQ(helper.finish(), c.end);
    EXPECT_EQ(platform::HelperEndText(helper.end()), QString::fromUtf8(c.text));
    EXPECT_LT(clock.elapsed(), 15000);
  }
}

// The limits are set in the helper's process before it starts.
TEST(helpers, CpuAndAddressSpaceAreTheHelpersLimits) {
  HelperLimits limits = SmallLimits();
  limits.CpuSeconds = 7;
  limits.AddressSpaceBytes = 300LL << 20;
  HelperProcess helper;
  ASSERT_TRUE(helper.start(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral("-c"),
                            QStringLiteral("import resource; print(resource.getrlimit(resource.RLIMIT_CPU)[0], "
                                           "resource.getrlimit(resource.RLIMIT_AS)[0])")},
                           limits));
  const QByteArray answer = helper.readAll();
  EXPECT_EQ(helper.finish(), HelperEnd::Exited);
  EXPECT_EQ(answer.trimmed(), QByteArray("7 ") + QByteArray::number(300LL << 20));
}

// A helper asked to use large pages has its allocator told so, and keeps
// whatever else the caller's environment tells the allocator.
TEST(helpers, LargePagesReachTheHelpersAllocator) {
  const QByteArray saved = qgetenv("GLIBC_TUNABLES");
  const bool wasSet = qEnvironmentVariableIsSet("GLIBC_TUNABLES");
  struct Case {
    const char *given;  // nullptr: not set
    bool largePages;
    const char *seen;
  } cases[] = {
      {nullptr, true, "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.check=0", true, "glibc.malloc.check=0:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb=0", true, "glibc.malloc.hugetlb=0"},
      {nullptr, false, ""},
      {"glibc.malloc.check=0", false, "glibc.malloc.check=0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.given ? c.given : "(not set)");
    if (c.given)
      qputenv("GLIBC_TUNABLES", c.given);
    else
      qunsetenv("GLIBC_TUNABLES");
    HelperLimits limits = SmallLimits();
    limits.LargePages = c.largePages;
    HelperProcess helper;
    ASSERT_TRUE(helper.start(QStringLiteral("/bin/sh"), Shell("printf %s \"$GLIBC_TUNABLES\""), limits));
    EXPECT_EQ(helper.readAll(), QByteArray(c.seen));
    EXPECT_EQ(helper.finish(), HelperEnd::Exited);
  }
  if (wasSet)
    qputenv("GLIBC_TUNABLES", saved);
  else
    qunsetenv("GLIBC_TUNABLES");
}

// Input, output and error pass whole, the input while the output is read
// (a helper that answers as it reads cannot stall on a full pipe).
TEST(helpers, InputOutputAndErrorPassWhole) {
  QByteArray input;
  for (int i = 0; i < 200000; ++i) input += QByteArray::number(i) + ' ';
  HelperLimits limits = SmallLimits();
  limits.OutputBytes = input.size();
  HelperProcess echo;
  ASSERT_TRUE(echo.start(QStringLiteral("/bin/cat"), {}, limits));
  ASSERT_TRUE(echo.write(input));
  echo.closeInput();
  EXPECT_EQ(echo.readAll(), input);
  EXPECT_EQ(echo.finish(), HelperEnd::Exited);
  EXPECT_EQ(echo.exitCode(), 0);

  HelperProcess refusing;
  ASSERT_TRUE(refusing.start(QStringLiteral("/bin/sh"), Shell("echo 'Filen är trasig' >&2; exit 1"), SmallLimits()));
  char byte = 0;
  EXPECT_FALSE(refusing.read(&byte, 1));
  EXPECT_EQ(refusing.finish(), HelperEnd::Exited);
  EXPECT_EQ(refusing.exitCode(), 1);
  EXPECT_EQ(QString::fromUtf8(refusing.errorOutput()), QStringLiteral("Filen är trasig\n"));
}

TEST(helpers, AHelperThatCannotStartSaysWhy) {
  QTemporaryDir dir;
  const QString notExecutable = dir.filePath(QStringLiteral("hjälpare"));
  ASSERT_TRUE(WriteFileBytes(notExecutable, "#!/bin/sh\n"));
  for (const QString &program : {dir.filePath(QStringLiteral("saknas")), notExecutable}) {
    HelperProcess helper;
    EXPECT_FALSE(helper.start(program, {}, SmallLimits()));
    EXPECT_EQ(helper.end(), HelperEnd::NotStarted);
    EXPECT_FALSE(helper.startError().isEmpty());
  }
}

// A helper that waits for ever is ended by a kill from another thread, as a
// cancelled scan is; the read that waited returns.
TEST(helpers, KillFromAnotherThreadEndsAWaitingHelper) {
  HelperProcess helper;
  ASSERT_TRUE(helper.start(QStringLiteral("/bin/sh"), Shell("sleep 30"), SmallLimits()));
  std::thread killer([&helper] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    helper.kill();
  });
  char byte = 0;
  EXPECT_FALSE(helper.read(&byte, 1));
  killer.join();
  EXPECT_EQ(helper.finish(), HelperEnd::Killed);
}
