#pragma once

#include <QUrl>

// An address the app may fetch from or sign in through: https with a host, or plain http to
// this machine only (localhost or a loopback address).
bool isSecureWebAddress(const QUrl &url);
