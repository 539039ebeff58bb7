/*
 * Shares libcurl set-up between transfers: one start of the library per process, one TLS policy,
 * and socket helpers that hide the difference between Winsock and POSIX. CurlVerifyPeer works on a
 * handle the caller owns and keeps its joined CAs in a buffer the caller owns too.
 */
#include "platform/curl_common.h"

#include <QFile>
#include <mutex>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace platform {

void CurlGlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// With no extra CAs it returns early and libcurl's default CAs stay in force. If libcurl names no
// bundle, or the bundle cannot be read, the blob holds extraCaPem alone.
void CurlVerifyPeer(CURL *handle, const QByteArray &extraCaPem, QByteArray &caHolder) {
  curl_easy_setopt(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (extraCaPem.isEmpty()) return;
  // A CA blob replaces the library's default bundle file, so the two are
  // joined here.
  caHolder.clear();
  char *defaultBundle = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_CAINFO, &defaultBundle) == CURLE_OK && defaultBundle) {
    QFile bundle(QString::fromLocal8Bit(defaultBundle));
    if (bundle.open(QIODevice::ReadOnly)) caHolder = bundle.readAll();
  }
  if (!caHolder.isEmpty() && !caHolder.endsWith('\n')) caHolder += '\n';
  caHolder += extraCaPem;
  // NOCOPY makes libcurl read caHolder's own memory, so caHolder must not be changed or destroyed
  // while the handle may still connect.
  curl_blob blob{caHolder.data(), static_cast<size_t>(caHolder.size()), CURL_BLOB_NOCOPY};
  curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob);
}

QString SocketAddressText(const sockaddr *address) {
  // Zero-filled, so a family other than these two gives an empty string.
  char text[INET6_ADDRSTRLEN] = {};
  if (address->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, text, sizeof text);
  else if (address->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr, text, sizeof text);
  return QString::fromLatin1(text);
}

curl_socket_t OpenCurlSocket(const curl_sockaddr *address) {
  return socket(address->family, address->socktype, address->protocol);
}

int CloseCurlSocket(curl_socket_t socketHandle) {
#ifdef _WIN32
  return closesocket(socketHandle);
#else
  return close(socketHandle);
#endif
}

}  // namespace platform
