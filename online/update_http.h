// The online update's HTTP client: a GET into text or a file and a HEAD,
// each run on a worker thread while the caller waits in a local event loop
// (so its window repaints and shows progress). One request at a time: a
// second call while one waits is refused.
//
// Every address must pass CheckOnlineAddress; it is sent path-encoded
// (UrlPathEncode) unless the options hold "UrlEncoded" = "1" (its query
// values already encoded one by one). Time-outs come from the program's ini
// file, the extra CA from its "Internet"/"CAFil".
#pragma once

#include <QString>
#include <functional>

#include "platform/net_failure.h"

// The options of a request (tagged record, keys ignoring case): "proxy"
// (host; empty: direct), "proxyport", "proxyuserid", "proxypassword",
// "UrlEncoded", and for a download "ExpectedSize" (the size the update
// information announces; a larger file fails).
using HttpProxyParams = QString;

// The options for a proxy as the update holds it: nothing when UseProxy is
// off, else the host, user and password of the address and the port.
HttpProxyParams MakeHttpProxyParams(bool useProxy, const QString &proxyAddress, const QString &proxyPort);

// The percentage of the document received (only when its length is known).
using HttpSyncProgress = std::function<void(int percent)>;

// GETs Url. An empty Target receives the document as text (Windows-1252),
// within the limits of a text reply; else Target is a file path that
// receives it through a temporary file, within the limits of a download
// (network_limits.h), so a failed or cut download leaves no file there.
bool HttpGetSync(const QString &Url, QString &Target, const HttpProxyParams &Options,
                 const HttpSyncProgress &Progress = {});
// HEADs Url; HeaderText gets the response's header lines, each closed by CR LF.
bool HttpHeadSync(const QString &Url, QString &HeaderText, const HttpProxyParams &Options);

// Url path-encoded as every update request sends it.
QString UrlPathEncode(const QString &Url);

// After a successful request: the announced length (-1 when none) and the
// Last-Modified time as a day count (0 when the server sent none).
qint64 HttpLastContentLength();
double HttpLastModified();
// Why the last request failed, in Swedish (net_errors.h); empty after a
// success. The kind, host and library text for the log: HttpSyncLastNetError.
QString HttpSyncLastError();
platform::NetError HttpSyncLastNetError();
