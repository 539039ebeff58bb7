// A named pipe for tests of files that are no regular files: made at a
// path, with a writer of its own that gives the bytes to whatever opens
// the pipe for reading (so that code which wrongly reads it gets them and
// goes on, rather than hanging the test), and that never blocks itself.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <cerrno>
#include <thread>

class FifoFeeder {
 public:
  FifoFeeder(const QString &path, QByteArray bytes) : path_(QFile::encodeName(path)), bytes_(std::move(bytes)) {
    made_ = ::mkfifo(path_.constData(), 0600) == 0;
    if (made_) writer_ = std::thread([this] { feed(); });
  }
  ~FifoFeeder() {
    stop_ = true;
    if (writer_.joinable()) writer_.join();
    ::unlink(path_.constData());
  }
  FifoFeeder(const FifoFeeder &) = delete;
  FifoFeeder &operator=(const FifoFeeder &) = delete;

  bool made() const { return made_; }
  // Whether a reader opened the pipe (and was given the bytes).
  bool read() const { return read_; }

 private:
  void feed() {
    // A reader that closes early gives EPIPE here, not SIGPIPE.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!stop_) {
      // Without a reader this fails at once (ENXIO): try again shortly.
      const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        ::usleep(5000);
        continue;
      }
      read_ = true;
      const int flags = ::fcntl(fd, F_GETFL);
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
      qsizetype at = 0;
      while (at < bytes_.size()) {
        const ssize_t n = ::write(fd, bytes_.constData() + at, size_t(bytes_.size() - at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += n;
      }
      ::close(fd);
    }
  }

  QByteArray path_;
  QByteArray bytes_;
  bool made_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<bool> read_{false};
  std::thread writer_;
};
