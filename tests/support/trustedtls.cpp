#include "trustedtls.h"

#include "httpserver.h"
#include "testenvironment.h"

#include <QSslConfiguration>

namespace TrustedTls {

bool listen(HttpServer &server)
{
    const HttpServer::TlsIdentity identity
            = HttpServer::makeSelfSignedIdentity(TestEnvironment::freshDir("tls"));
    if (!server.listenTls(identity))
        return false;
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificate(identity.certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    return true;
}

} // namespace TrustedTls
