#include "tests/support/pg_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <random>
#include <vector>

namespace {

// The protocol's request codes of the untyped first messages.
constexpr uint32_t kSslRequest = 80877103;
constexpr uint32_t kGssEncRequest = 80877104;

uint32_t ReadInt32(const std::string &data, size_t at) {
  return (uint32_t(uint8_t(data[at])) << 24) | (uint32_t(uint8_t(data[at + 1])) << 16) |
         (uint32_t(uint8_t(data[at + 2])) << 8) | uint32_t(uint8_t(data[at + 3]));
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// True for a simple-protocol query that is COMMIT (or END).
bool IsCommit(const std::string &message) {
  if (message.empty() || message[0] != 'Q' || message.size() < 6) return false;
  std::string text = message.substr(5);
  const size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  std::string word;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)) && c != ';') word += char(std::toupper(static_cast<unsigned char>(c)));
  return word == "COMMIT" || word == "END" || word == "COMMITTRANSACTION" || word == "COMMITWORK";
}

std::string Lower(std::string text) {
  for (char &c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// True for a simple query ('Q') or a statement being prepared ('P') whose
// text holds Words (lower case).
bool StatementHolds(const std::string &message, const std::string &words) {
  if (message.empty() || (message[0] != 'Q' && message[0] != 'P')) return false;
  return Lower(message.substr(5)).find(words) != std::string::npos;
}

struct Connection {
  int client = -1;
  int server = -1;  // made when the first byte may pass
  bool startup = true;        // the client's messages carry no type byte yet
  int serverOwesBytes = 0;    // answers of one byte to an SSL or GSS request
  bool holdForCommit = false; // the server's answer to a COMMIT is held, then the connection broken
  bool holdAnswer = false;    // the server's answer to a statement is held until passHeldAnswer()
  bool muted = false;         // nothing the server sends passes on any more (HoldCommitAnswer)
  bool afterCommit = false;
  bool modeAfter = false;     // the break then sets the mode after a break
  std::string fromClient;     // read, not yet whole messages
  std::string fromServer;
  std::string toServer;       // whole messages not yet written
  std::string toClient;
  std::string held;           // the answer held for a COMMIT or a statement
  bool broken = false;        // to be closed as a break
  bool closed = false;        // to be closed (a side ended)
};

}  // namespace

struct PgRelay::State {
  std::list<Connection> connections;
  std::mt19937 random{12345};
  int perMillion = 2000;
  std::mutex randomLock;
  std::string breakWords;  // BreakAtStatement's, lower case; under randomLock
  std::string holdWords;   // HoldAnswer's, lower case; under randomLock
};

PgRelay::PgRelay(std::string upstream) : upstream_(std::move(upstream)), state_(std::make_unique<State>()) {}

PgRelay::~PgRelay() { stop(); }

void PgRelay::setRandomBreaks(int perMillion, unsigned seed) {
  const std::lock_guard<std::mutex> lock(state_->randomLock);
  state_->perMillion = perMillion;
  state_->random.seed(seed);
}

void PgRelay::breakAtStatement(const std::string &words) {
  {
    const std::lock_guard<std::mutex> lock(state_->randomLock);
    state_->breakWords = Lower(words);
  }
  mode_.store(Mode::BreakAtStatement);
}

void PgRelay::holdAnswerTo(const std::string &words) {
  {
    const std::lock_guard<std::mutex> lock(state_->randomLock);
    state_->holdWords = Lower(words);
  }
  answerHeld_.store(false);
  mode_.store(Mode::HoldAnswer);
}

void PgRelay::passHeldAnswer() {
  passHeld_.store(true);
  const char byte = 0;
  (void)!::write(wakeWrite_, &byte, 1);
}

bool PgRelay::start(int port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) return false;
  const int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(uint16_t(port));
  if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0) {
    ::close(listener_);
    listener_ = -1;
    return false;
  }
  socklen_t length = sizeof address;
  getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
  port_ = ntohs(address.sin_port);
  SetNonBlocking(listener_);
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return false;
  wakeRead_ = pipeEnds[0];
  wakeWrite_ = pipeEnds[1];
  thread_ = std::thread([this] { run(); });
  return true;
}

void PgRelay::stop() {
  if (!thread_.joinable()) return;
  stopping_.store(true);
  const char byte = 0;
  (void)!::write(wakeWrite_, &byte, 1);
  thread_.join();
  for (Connection &c : state_->connections) {
    if (c.client >= 0) ::close(c.client);
    if (c.server >= 0) ::close(c.server);
  }
  state_->connections.clear();
  ::close(listener_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
  listener_ = wakeRead_ = wakeWrite_ = -1;
}

std::string PgRelay::TestServerSocket() {
  const char *description = std::getenv("MORVIK_TEST_PG");
  if (!description) return std::string();
  std::string text = description;
  const std::string key = "PgSqlServer=";
  const size_t begin = text.find(key);
  if (begin == std::string::npos) return std::string();
  std::string server = text.substr(begin + key.size());
  server = server.substr(0, server.find(';'));
  const size_t colon = server.rfind(':');
  const std::string folder = colon == std::string::npos ? server : server.substr(0, colon);
  const std::string port = colon == std::string::npos ? "5432" : server.substr(colon + 1);
  return folder + "/.s.PGSQL." + port;
}

namespace {

int ConnectUpstream(const std::string &path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  SetNonBlocking(fd);
  return fd;
}

// Reads what the socket has into the buffer; false when the peer ended.
bool ReadInto(int fd, std::string &buffer) {
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got > 0) {
      buffer.append(chunk, size_t(got));
      continue;
    }
    if (got == 0) return false;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  }
}

// Writes what it can; false when the peer is gone.
bool WriteFrom(int fd, std::string &buffer) {
  while (!buffer.empty()) {
    const ssize_t sent = ::send(fd, buffer.data(), buffer.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      buffer.erase(0, size_t(sent));
      continue;
    }
    return sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  }
  return true;
}

// Takes the next whole message off the front of Buffer into Message.
bool NextMessage(std::string &buffer, bool untyped, std::string &message) {
  const size_t header = untyped ? 4 : 5;
  if (buffer.size() < header) return false;
  const size_t length = ReadInt32(buffer, untyped ? 0 : 1) + (untyped ? 0 : 1);
  if (length < header - 1 || buffer.size() < length) return false;
  message = buffer.substr(0, length);
  buffer.erase(0, length);
  return true;
}

}  // namespace

void PgRelay::run() {
  std::list<Connection> &connections = state_->connections;
  const auto chance = [this](int scale) {
    const std::lock_guard<std::mutex> lock(state_->randomLock);
    const int perMillion = state_->perMillion * scale;
    return std::uniform_int_distribution<int>(0, 999999)(state_->random) < perMillion;
  };
  const auto coin = [this] {
    const std::lock_guard<std::mutex> lock(state_->randomLock);
    return std::uniform_int_distribution<int>(0, 1)(state_->random) == 1;
  };
  while (!stopping_.load()) {
    const Mode mode = mode_.load();
    const bool stalled = mode == Mode::Stall;
    std::vector<pollfd> polled;
    polled.push_back({listener_, POLLIN, 0});
    polled.push_back({wakeRead_, POLLIN, 0});
    for (Connection &c : connections) {
      if (!stalled && mode != Mode::HoldNew && c.server < 0) {
        c.server = ConnectUpstream(upstream_);
        if (c.server < 0) c.closed = true;
      }
      // A held connection has no server side yet: nothing to wait for.
      if (stalled || c.closed || c.broken || c.server < 0) continue;
      polled.push_back({c.client, short(POLLIN | (c.toClient.empty() ? 0 : POLLOUT)), 0});
      polled.push_back({c.server, short(POLLIN | (c.toServer.empty() ? 0 : POLLOUT)), 0});
    }
    ::poll(polled.data(), polled.size(), 50);
    if (polled[0].revents & POLLIN) {
      for (;;) {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) break;
        if (mode_.load() == Mode::Refuse) {
          ::close(client);
          continue;
        }
        SetNonBlocking(client);
        const int yes = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        Connection c;
        c.client = client;
        connections.push_back(std::move(c));
      }
    }
    if (polled[1].revents & POLLIN) {
      char drain[16];
      (void)!::read(wakeRead_, drain, sizeof drain);
    }
    if (passHeld_.exchange(false)) {
      for (Connection &c : connections) {
        if (!c.holdAnswer) continue;
        c.holdAnswer = false;
        c.toClient += c.held;
        c.held.clear();
      }
      answerHeld_.store(false);
    }
    if (breakAll_.exchange(false)) {
      for (Connection &c : connections) c.broken = true;
      mode_.store(Mode::Pass);
    } else if (stalled) {
      continue;
    }
    for (Connection &c : connections) {
      if (c.closed || c.broken || c.server < 0) continue;
      if (!ReadInto(c.client, c.fromClient)) c.closed = true;
      if (!ReadInto(c.server, c.fromServer)) c.closed = true;
      // The client's messages, one at a time: each may break the
      // connection before or after it passes.
      std::string message;
      while (!c.broken && NextMessage(c.fromClient, c.startup, message)) {
        if (c.startup) {
          const uint32_t code = message.size() >= 8 ? ReadInt32(message, 4) : 0;
          if (code == kSslRequest || code == kGssEncRequest)
            ++c.serverOwesBytes;
          else
            c.startup = false;  // the start-up message (or a cancel request)
          c.toServer += message;
          continue;
        }
        const bool commit = IsCommit(message);
        Mode now = mode_.load();
        if (now == Mode::BreakAtStatement) {
          std::string words;
          {
            const std::lock_guard<std::mutex> lock(state_->randomLock);
            words = state_->breakWords;
          }
          if (StatementHolds(message, words)) {
            mode_.store(afterBreak_.load());
            c.broken = true;
            break;
          }
        }
        if (now == Mode::HoldAnswer) {
          std::string words;
          {
            const std::lock_guard<std::mutex> lock(state_->randomLock);
            words = state_->holdWords;
          }
          if (StatementHolds(message, words)) {
            mode_.store(Mode::Pass);
            c.holdAnswer = true;
          }
        }
        if (commit && now == Mode::BreakBeforeCommit) {
          mode_.store(afterBreak_.load());
          c.broken = true;
          break;
        }
        if (commit && now == Mode::BreakWhileCommitting) {
          // The COMMIT reaches the server's socket before the break: the
          // server reads it, and the end of the session only after it.
          mode_.store(afterBreak_.load());
          c.toServer += message;
          while (!c.toServer.empty() && WriteFrom(c.server, c.toServer)) {
          }
          c.broken = true;
          break;
        }
        if (commit && now == Mode::StallAtCommit) {
          // Back in front of what the client sent after it: it passes, in
          // order, once the relay passes again.
          c.fromClient.insert(0, message);
          mode_.store(Mode::Stall);
          break;
        }
        if (commit && now == Mode::HoldCommitAnswer) {
          mode_.store(Mode::Pass);
          c.muted = true;
        }
        if (commit && now == Mode::BreakAfterCommit) {
          mode_.store(Mode::Pass);
          c.holdForCommit = true;
          c.modeAfter = true;
        } else if (now == Mode::BreakAtRandom) {
          if (commit && chance(25)) {
            if (coin()) {
              c.holdForCommit = true;
            } else {
              c.broken = true;
              break;
            }
          } else if (!commit && chance(1)) {
            c.broken = true;
            break;
          }
        }
        c.toServer += message;
      }
      // The server's messages: passed on, or held while a COMMIT's answer
      // is awaited, which breaks the connection when it is complete.
      while (!c.broken) {
        if (c.serverOwesBytes > 0 && !c.fromServer.empty()) {
          c.toClient += c.fromServer.substr(0, 1);
          c.fromServer.erase(0, 1);
          --c.serverOwesBytes;
          continue;
        }
        if (c.serverOwesBytes > 0 || !NextMessage(c.fromServer, false, message)) break;
        if (c.holdAnswer) {
          c.held += message;
          if (message[0] == 'Z') answerHeld_.store(true);
          continue;
        }
        if (c.muted) {
          c.held += message;
          continue;
        }
        if (c.holdForCommit) {
          c.held += message;
          if (message[0] == 'Z') {
            c.broken = true;
            c.afterCommit = true;
            if (c.modeAfter) mode_.store(afterBreak_.load());
          }
          continue;
        }
        c.toClient += message;
      }
      if (c.broken) continue;
      if (!WriteFrom(c.server, c.toServer) || !WriteFrom(c.client, c.toClient)) c.closed = true;
    }
    for (auto it = connections.begin(); it != connections.end();) {
      if (!it->closed && !it->broken) {
        ++it;
        continue;
      }
      if (it->broken) {
        breaks_.fetch_add(1);
        if (it->afterCommit) breaksAfterCommit_.fetch_add(1);
        // Nothing more goes either way: the client reads the end of its
        // connection, the server that of its session.
        if (it->client >= 0) ::shutdown(it->client, SHUT_RDWR);
        if (it->server >= 0) ::shutdown(it->server, SHUT_RDWR);
      }
      if (it->client >= 0) ::close(it->client);
      if (it->server >= 0) ::close(it->server);
      it = connections.erase(it);
    }
  }
}
