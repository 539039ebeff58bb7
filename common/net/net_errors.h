// What the program says when a network exchange fails: one Swedish sentence
// per kind of failure (platform/net_failure.h sorts the libraries' codes
// into those kinds), naming the server. HTTP, FTP, SMTP and the directory
// all take their texts from here. The libraries' own texts go only to the
// log.
#pragma once

#include <QString>

#include "platform/net_failure.h"

// The Swedish sentence for Error, such as "Servern x.example kunde inte
// nås." Empty for no failure.
QString NetErrorText(const platform::NetError &error);

// One line into "log.txt" in the program folder (when that file exists):
// Context, the host, the kind and the library's own text.
void LogNetError(const QString &context, const platform::NetError &error);
