#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVector>

#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

namespace {

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

// Reads the JSON string whose opening quote is at position; leaves position
// after the closing quote. False when the text ends inside it.
bool readString(const QByteArray &text, int &position, QString *decoded)
{
    QByteArray raw;
    QString out;
    const auto flushRaw = [&] {
        out += QString::fromUtf8(raw);
        raw.clear();
    };
    for (++position; position < text.size(); ++position) {
        const char c = text.at(position);
        if (c == '"') {
            ++position;
            flushRaw();
            *decoded = out;
            return true;
        }
        if (c != '\\') {
            raw += c;
            continue;
        }
        if (++position >= text.size())
            return false;
        flushRaw();
        const char escaped = text.at(position);
        if (escaped == 'u') {
            bool ok = false;
            const ushort unit = text.mid(position + 1, 4).toUShort(&ok, 16);
            if (!ok)
                return false;
            out += QChar(unit);
            position += 4;
        } else {
            static const QByteArray from = "bfnrt";
            static const char to[] = "\b\f\n\r\t";
            const int index = from.indexOf(escaped);
            out += QLatin1Char(index >= 0 ? to[index] : escaped);
        }
    }
    return false;
}

} // namespace

void init(int *argc, char ***argv)
{
    // Lives as long as the process: libFuzzer never returns from its loop.
    static QCoreApplication *application = new QCoreApplication(*argc, *argv);
    Q_UNUSED(application);
    qInstallMessageHandler(&dropMessage);
}

bool hasDuplicateJsonKeys(const QByteArray &utf8)
{
    // One entry per open object ({}) or array (no key set).
    QVector<QSet<QString>> open;
    QVector<bool> isObject;
    int position = 0;
    while (position < utf8.size()) {
        const char c = utf8.at(position);
        if (c == '"') {
            QString text;
            if (!readString(utf8, position, &text))
                return false;
            int next = position;
            while (next < utf8.size() && QChar::isSpace(uchar(utf8.at(next))))
                ++next;
            const bool isKey = next < utf8.size() && utf8.at(next) == ':' && !isObject.isEmpty()
                               && isObject.last();
            if (isKey) {
                if (open.last().contains(text))
                    return true;
                open.last().insert(text);
            }
            continue;
        }
        if (c == '{' || c == '[') {
            open.append(QSet<QString>());
            isObject.append(c == '{');
        } else if ((c == '}' || c == ']') && !open.isEmpty()) {
            open.removeLast();
            isObject.removeLast();
        }
        ++position;
    }
    return false;
}

QString scratchFile(const QByteArray &content)
{
    // A plain array: the exit handler runs after static objects are gone.
    static char path[512] = {};
    if (!path[0]) {
        // In memory where the system offers it: a file per input is the
        // slowest part of the targets that read files.
        const QDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                  ? QStringLiteral("/dev/shm")
                                  : QDir::tempPath());
        const QByteArray name = QFile::encodeName(folder.filePath(
                QStringLiteral("classdesk-fuzz-%1").arg(QCoreApplication::applicationPid())));
        qstrncpy(path, name.constData(), sizeof path);
        std::atexit([] { std::remove(path); });
    }
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(content) != content.size())
        fail("cannot write the scratch file", file.fileName());
    return file.fileName();
}

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "FINDING: %s\n%s\n", what, qUtf8Printable(detail));
    std::fflush(stderr);
    std::abort();
}

} // namespace FuzzSupport
