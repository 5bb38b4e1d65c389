#pragma once

class HttpServer;

namespace TrustedTls {

// Makes the server listen with TLS on a throwaway certificate for 127.0.0.1,
// which this process's default TLS configuration then trusts. False when no
// certificate could be made or the server cannot listen.
bool listen(HttpServer &server);

} // namespace TrustedTls
