// What the libcurl transfers of the platform layer share: the library's
// one-time start, the trusted CAs and the text of a socket address. Used only
// inside platform/.
#pragma once

#include <curl/curl.h>

#include <QByteArray>
#include <QString>

struct sockaddr;

namespace platform {

void CurlGlobalInitOnce();

// TLS 1.2 or later with the peer's certificate and host name verified
// against the system's CAs plus ExtraCaPem; CaHolder keeps the joined CAs
// alive for the handle's life.
void CurlVerifyPeer(CURL *handle, const QByteArray &extraCaPem, QByteArray &caHolder);

// The numeric address of an IPv4 or IPv6 socket address.
QString SocketAddressText(const sockaddr *address);

// The socket a transfer's open-socket callback hands to libcurl, and the
// close of one in its close-socket callback.
curl_socket_t OpenCurlSocket(const curl_sockaddr *address);
int CloseCurlSocket(curl_socket_t socket);

}  // namespace platform
