#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QJsonObject;

// One playback line of a large class: a pull address on one CDN supplier.
struct BLine
{
    // From the configuration's "new_pull_list": numbers that are not
    // numbers read 0, texts that are not texts read empty.
    static std::unique_ptr<BLine> fromJson(const QJsonObject &object);

    int lineid = 0;
    // The source address, "{sid}" where the stream id belongs. It names the
    // line: the network pop-up, the manual change and the remembered last
    // line all go by it.
    QString url;
    // 1 and 2 have their addresses resolved through the supplier's HTTP DNS;
    // any other value plays the source address.
    int supplier = 0;
    int weight = 0; // higher plays first
    QString type;
    QString name; // shown in the network pop-up
    // What the player is handed: url with the stream id put in, resolved.
    QString playUrl;
};

/*
 * The line list of a large class, kept heaviest first (lines of equal weight
 * in the server's order), with the line that plays now. When the
 * configuration gave no lines, the default server address stands in as the
 * origin line. The list owns its lines; the pointers it hands out stay valid
 * until the list is cleared. GUI thread only.
 */
class BackupLines
{
public:
    BackupLines() = default;
    BackupLines(const BackupLines &) = delete;
    BackupLines &operator=(const BackupLines &) = delete;

    // Frees every line; the next line is enabled again and none is current.
    void clearLines();
    void addLine(std::unique_ptr<BLine> line);
    // Advances to the next line, from the last back to the first; null while
    // disabled or empty.
    BLine *getNextLine();
    // The origin line while no server lines were read, else the current
    // line (the first when none was chosen); null for an empty list.
    BLine *getCurrentLine();
    int indexOfLine(const BLine *line) const;
    // The default server address as the origin line: it plays the address
    // and is named by the address up to and including its last "/".
    void setOriginalUrl(const QString &address);
    QString getOriginalUrl() const;
    BLine *getDefaultLine() const;
    BLine *getLineByUrl(const QString &url) const;
    void updateUrl(const QString &srcUrl, const QString &playUrl);
    QStringList getLineSrcUrls() const;
    QStringList getLineNames() const;

    // Grows whenever lines are freed or added, so that work done on a copy
    // of the lines can tell whether the copy still describes the list.
    quint64 generation() const { return m_generation; }

    std::vector<std::unique_ptr<BLine>> lineList;
    std::unique_ptr<BLine> originLine;
    bool nextLineEnabled = false;
    // Set once a configuration that is JSON has been read.
    bool useServerLines = false;
    int currentIndex = -1;

private:
    quint64 m_generation = 0;
};
