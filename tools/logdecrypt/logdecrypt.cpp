// Developer tool: prints an encrypted client log as text.
//   logdecrypt [--key-file PATH] LOGFILE
// The key file defaults to the installation's Resources/cipher.key.
#include "utils/clientlog/encryptor.h"
#include "utils/clientlog/logfilereader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

enum ExitCode { Decrypted = 0, TruncatedFile = 1, BadInput = 2 };

int fail(const QString &text, ExitCode code)
{
    std::fprintf(stderr, "logdecrypt: %s\n", qUtf8Printable(text));
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints an encrypted client log as text."));
    parser.addHelpOption();
    const QCommandLineOption keyFileOption(QStringLiteral("key-file"),
                                           QStringLiteral("Key file (32 hex digits)."),
                                           QStringLiteral("path"),
                                           Encryptor::defaultKeyFilePath());
    parser.addOption(keyFileOption);
    parser.addPositionalArgument(QStringLiteral("log"), QStringLiteral("The encrypted log file."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("give exactly one log file"), BadInput);

    const QString keyFile = parser.value(keyFileOption);
    const QByteArray key = Encryptor::readKeyFile(keyFile);
    if (key.isEmpty())
        return fail(QStringLiteral("no key of 32 hex digits in %1").arg(keyFile), BadInput);
    QFile log(parser.positionalArguments().constFirst());
    if (!log.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(log.fileName()), BadInput);

    Encryptor encryptor;
    encryptor.setKey(key);
    QString text;
    QString error;
    const bool whole = decryptLogRecords(log.readAll(), encryptor, &text, &error);
    std::fputs(text.toUtf8().constData(), stdout);
    return whole ? Decrypted : fail(error, TruncatedFile);
}
