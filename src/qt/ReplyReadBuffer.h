#pragma once

#include <QtGlobal>

namespace qtplatform {

// The most of a reply's body that Qt's network thread reads ahead of us; it stops reading the socket until
// the body is taken. Every QNetworkReply gets it: without it a fast host fills memory faster than the event
// thread can take the data and check the reply's limit.
inline constexpr qint64 kReplyReadBufferBytes = 256 * 1024;

} // namespace qtplatform
