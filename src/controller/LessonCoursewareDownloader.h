#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class BigFileDownloader;
class QLockFile;

/*
 * Fetches the audio and video files of the lesson's courseware into the
 * "media" folder of the application data, one file at a time, before they
 * are played. A file being written is "<folder>/<md5 of url>.<suffix>", a
 * complete one "<folder>/s_<md5 of url>.<suffix>"; the overlay media player
 * uses the same names and may attach to the current download.
 *
 * A download holds the lock file "<writing path>.lock" from its start to its
 * end, so that two downloads never write or name one file at once.
 *
 * GUI thread; each download runs on a thread of its own and reports back
 * queued.
 */
class LessonCoursewareDownloader : public QObject
{
    Q_OBJECT

public:
    // At most this many files are taken from one list answer.
    static constexpr int maxFilesPerList = 5;

    static LessonCoursewareDownloader *instance();
    ~LessonCoursewareDownloader() override;

    // Asks for the lesson's list and fetches its files; ignored while a run
    // is on.
    void start();
    // Ends the run: with clear at once, the current download dropped;
    // without, after the current file.
    void stop(bool clear);
    // Between start() and the end of the run or stop().
    bool isRunning() const { return m_running; }
    // The URL being fetched; empty when idle.
    QString downloadingFile();
    void destroyDownloader();
    // The download of the current file, null when none.
    BigFileDownloader *downloader() const { return m_downloader.get(); }

private slots:
    void getLessonCourseware();
    void onGetLessonCoursewareSuccess(QStringList urlList);
    void onGetLessonCoursewareFailed(QString errorMsg);
    void downloadLessonCoursewares();
    void downloadCourseware();
    void downloadFile();
    void onFileDownloaded(QString localFilePath);
    void onFileDownloadError(int error, QString errorString);

private:
    LessonCoursewareDownloader();
    // Answers of a download reach the slots only while it is the current one.
    void connectDownloader();
    void releaseFileLock();

    std::unique_ptr<BigFileDownloader> m_downloader;
    QStringList m_queue;
    int m_currentIndex = -1;
    bool m_running = false;
    // Held by the current download; null when the file was not fetched here.
    std::unique_ptr<QLockFile> m_fileLock;
    // Counts downloads, so that a late answer of a dropped one is known.
    quint64 m_downloadSerial = 0;
};
