#pragma once

#include "platform/HttpClient.h"

class QNetworkAccessManager;

namespace qtplatform {

// The network module's HTTP client, with the access manager it sends through: the songs, the videos and push
// share it, so that they share its connections and its thread.
class NetworkHttpClient : public platform::HttpClient {
public:
    virtual QNetworkAccessManager& manager() = 0;
};

} // namespace qtplatform
