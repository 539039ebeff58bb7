#include "platform/postgres/pg_session.h"

#include <libpq-fe.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace {

// Qt names the handles' types by libpq's struct tags ("pg_conn*"), or by
// its typedefs.
bool NamedAs(const QVariant &handle, const char *tag, const char *name) {
  return handle.isValid() && (qstrcmp(handle.typeName(), tag) == 0 || qstrcmp(handle.typeName(), name) == 0);
}

PGconn *ConnectionOf(const QVariant &handle) {
  return NamedAs(handle, "pg_conn*", "PGconn*") ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
}

PGresult *ResultOf(const QVariant &handle) {
  return NamedAs(handle, "pg_result*", "PGresult*") ? *static_cast<PGresult *const *>(handle.constData()) : nullptr;
}

using Clock = std::chrono::steady_clock;

}  // namespace

bool PgTransactionFailed(const QVariant &connectionHandle) {
  PGconn *connection = ConnectionOf(connectionHandle);
  return connection && PQtransactionStatus(connection) == PQTRANS_INERROR;
}

bool PgConnectionLost(const QVariant &connectionHandle) {
  PGconn *connection = ConnectionOf(connectionHandle);
  return connection && PQstatus(connection) == CONNECTION_BAD;
}

QString PgCommandTag(const QVariant &resultHandle) {
  PGresult *result = ResultOf(resultHandle);
  return result ? QString::fromUtf8(PQcmdStatus(result)) : QString();
}

int PgSocketOf(const QVariant &connectionHandle) {
  PGconn *connection = ConnectionOf(connectionHandle);
  return connection ? PQsocket(connection) : -1;
}

struct PgStatementWatch::Entry {
  PGcancel *cancel = nullptr;
  int socket = -1;
  Clock::time_point due;
  int graceMs = 0;
  bool cancelled = false;  // the cancel request went out
  bool shutDown = false;
};

namespace {

// One thread for every watched statement of the process: it sleeps until
// the nearest limit and acts on what is due. Made on first use and never
// destroyed (a statement may be watched until the process ends).
class Watchdog {
 public:
  static Watchdog &instance() {
    static Watchdog *watchdog = new Watchdog;
    return *watchdog;
  }

  void add(PgStatementWatch::Entry *entry) {
    const std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(entry);
    wake_.notify_one();
  }

  // After this no action of the thread touches the entry.
  void remove(PgStatementWatch::Entry *entry) {
    const std::lock_guard<std::mutex> lock(mutex_);
    entries_.remove(entry);
  }

  bool shutDown(const PgStatementWatch::Entry *entry) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return entry->shutDown;
  }

 private:
  Watchdog() { std::thread([this] { run(); }).detach(); }

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Clock::time_point next = Clock::time_point::max();
      for (const PgStatementWatch::Entry *entry : entries_)
        if (!entry->shutDown && entry->due < next) next = entry->due;
      if (next == Clock::time_point::max())
        wake_.wait(lock);
      else
        wake_.wait_until(lock, next);
      const Clock::time_point now = Clock::now();
      for (PgStatementWatch::Entry *entry : entries_) {
        if (entry->shutDown || entry->due > now) continue;
        if (!entry->cancelled) {
          entry->cancelled = true;
          entry->due = now + std::chrono::milliseconds(entry->graceMs);
          // The request opens a connection of its own, which a server that
          // does not answer may hold for long: it goes from a thread of
          // its own, which owns the cancel object from now on.
          PGcancel *cancel = entry->cancel;
          entry->cancel = nullptr;
          if (cancel)
            std::thread([cancel] {
              char error[256];
              PQcancel(cancel, error, sizeof error);
              PQfreeCancel(cancel);
            }).detach();
        } else {
          // The statement's thread is waiting on the socket: shutting it
          // down ends that wait with a lost connection. The entry is still
          // listed, so the socket is still the session's.
          entry->shutDown = true;
          if (entry->socket >= 0) ::shutdown(entry->socket, SHUT_RDWR);
        }
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::list<PgStatementWatch::Entry *> entries_;
};

}  // namespace

PgStatementWatch::PgStatementWatch(const QVariant &connectionHandle, int limitMs, int graceMs) {
  PGconn *connection = ConnectionOf(connectionHandle);
  if (!connection || limitMs <= 0 || PQstatus(connection) != CONNECTION_OK) return;
  entry_ = new Entry;
  entry_->cancel = PQgetCancel(connection);
  entry_->socket = PQsocket(connection);
  entry_->due = Clock::now() + std::chrono::milliseconds(limitMs);
  entry_->graceMs = graceMs > 0 ? graceMs : 0;
  Watchdog::instance().add(entry_);
}

PgStatementWatch::~PgStatementWatch() {
  if (!entry_) return;
  Watchdog::instance().remove(entry_);
  if (entry_->cancel) PQfreeCancel(entry_->cancel);
  delete entry_;
}

bool PgStatementWatch::shutDown() const { return entry_ && Watchdog::instance().shutDown(entry_); }

namespace {

// How often the watcher asks `stop`.
constexpr std::chrono::milliseconds kCancelPoll{50};

}  // namespace

struct PgCancelWhile::Watcher {
  Watcher(PGcancel *cancel, std::function<bool()> stop)
      : cancel_(cancel), stop_(std::move(stop)), thread_([this] { watch(); }) {}
  ~Watcher() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
    PQfreeCancel(cancel_);
  }

  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, kCancelPoll, [this] { return done_; })) {
      if (!stop_()) continue;
      char error[256];
      // A cancel that cannot be sent leaves the statement to run on; the
      // next poll tries again.
      PQcancel(cancel_, error, int(sizeof error));
    }
  }

  PGcancel *cancel_;
  std::function<bool()> stop_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

PgCancelWhile::PgCancelWhile(const QVariant &connectionHandle, std::function<bool()> stop) {
  PGconn *connection = ConnectionOf(connectionHandle);
  if (!connection || !stop) return;
  if (PGcancel *cancel = PQgetCancel(connection)) watcher_ = new Watcher(cancel, std::move(stop));
}

PgCancelWhile::~PgCancelWhile() { delete watcher_; }
