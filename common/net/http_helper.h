// HTTP(S) requests of the program: a GET driven by a tagged record of
// parameters, and a multipart/form-data POST of fields and files. Both run on
// the calling thread and block it until the transfer is over; only the
// progress callback runs meanwhile. The text of the last error and the last
// connection status stay readable afterwards.
//
// Every address must be http or https (a redirect is not followed); https
// negotiates TLS 1.2 or later whatever "sslv" says and verifies the peer's
// certificate and host name against the system's CAs plus the CA file that
// the program's ini file names in section "Internet", key "CAFil".
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "platform/net_failure.h"

class QIODevice;

// The parameters of a request: a tagged record with the keys "Url",
// "ReadTimeout" (ms without a byte), "ConnectTimeout" (ms), "TotalTimeout"
// (ms for the whole transfer), "MaxReplyBytes", "ReplyKind" ("Text", the
// default, "Picture" or "Download": the row of network_limits.h whose limits
// hold where the other keys give none), "Username",
// "Password", "Accept", "Content-Type", "ProxyServer", "ProxyPort" (80 when
// not an integer), "ProxyUserID", "ProxyPassword", "sslv" (read but every
// value gives TLS 1.2 or later), "UrlEncoded" ("1": the Url is sent as given,
// its values already encoded one by one), "MaxBytes", "ProgressEx", "NoHeader",
// "Filename" and "Test". An integer key that holds no integer counts as absent.
using HttpParamList = QString;

// Progress reports. The plain form gets the percentage done and an empty
// record; with "ProgressEx" "1" the record holds "Percent" (only when the
// total is known), "TotalBytes" (-1 when unknown), "ProgressBytes" and
// "HttpComp" (a number of the running request), and percent is -1 when the
// total is unknown.
using HttpProgress = std::function<void(int percent, const QString &progressRecord)>;

// GETs Params' "Url" (encoded by UrlEncodeText unless "UrlEncoded" is "1") into Dest from its current
// position. True when the body came whole or was cut at "MaxBytes"; else
// false with HttpLastErrorText() set (a reply of 400 or above, a body larger
// than the reply limit, a failed transfer). With a Progress callback a HEAD
// request first asks for the total (unless "NoHeader" is "1").
bool HttpGetEx(QIODevice &Dest, const HttpParamList &Params, const HttpProgress &Progress);

// HttpGetEx into memory; Text is the body decoded as Windows-1252.
bool HttpGetToString(QString &Text, const HttpParamList &Params, const HttpProgress &Progress);

// POSTs a multipart/form-data body to Url (sent as given): one field per entry
// of the tagged record Fields, then one file part per entry of Files (the
// entry's value is the file's path) with the content type that FileTypes
// holds under the same key, "image/pjpeg" when none. Params may hold the proxy
// keys, the time-outs, "MaxReplyBytes", and "UserID" with "Password"; the
// limits of an order upload hold where they give none. Response is the reply
// decoded as Windows-1252, or on failure the error text (HttpLastErrorText).
// A file that cannot be read throws FileError before anything is sent.
// Progress gets the upload's percentage.
void HttpPostMultipartEx(const QString &Url, const QString &Fields, const QString &Files,
                         const QString &FileTypes, const HttpParamList &Params,
                         const HttpProgress &Progress, QString &Response);

// Url with every character below U+0021 or above U+007F, the double quote and
// each of * < > # % { } | \ ^ [ ] ` + replaced by "%XX" per byte of its UTF-8
// form. An address already percent-encoded is encoded again ("%" -> "%25").
QString UrlEncodeText(const QString &Url);

// The extra CA that the program's ini file names ("Internet", "CAFil") as
// PEM text; empty when none is named or it cannot be read.
QByteArray HttpExtraCaPem();

// Why the last request failed, in Swedish (net_errors.h), empty when it
// succeeded; HttpLastError() gives the kind, the host and the library's own
// text for the log.
QString HttpLastErrorText();
platform::NetError HttpLastError();
// The last connection stage of the last GET with a Progress callback, such as
// "Connected. (2)"; empty otherwise.
QString HttpLastStatusText();
