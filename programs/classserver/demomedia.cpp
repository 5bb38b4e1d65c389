#include "demomedia.h"

#include "zippackage.h"

#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

#include <cmath>
#include <functional>

namespace DemoMedia {

namespace {

Q_LOGGING_CATEGORY(lcDemoMedia, "classserver.demomedia")

const int kWidth = 160;
const int kHeight = 120;
const int kFps = 10;
const int kRecordingSeconds = 20;
const int kSampleRate = 22050;
const int kTrackSeconds = 8;

struct Colour
{
    double red;
    double green;
    double blue;
};
struct Recording
{
    const char *file;
    Colour colour;
    // The class's sound on that line: a tone of its own.
    int hz;
};
// One colour and one tone per line, so that switching lines shows and is heard.
const Recording kRecordings[]
        = {{"replay-line-1.avi", {40, 90, 200}, 523}, {"replay-line-2.avi", {220, 120, 30}, 659}};

struct Tone
{
    const char *name;
    const char *file;
    int hz;
};
const Tone kTones[] = {{"Gather tone A", "gather-1.wav", 330},
                       {"Gather tone C", "gather-2.wav", 392},
                       {"Gather tone E", "gather-3.wav", 494}};

// The offline courseware: a lesson's pages in a zip package, in the folder
// named as the package (before its first dot), where the client keeps it.
struct OfflinePackage
{
    const char *name;
    const char *file;
    const char *title;
};
const OfflinePackage kPackages[] = {{"Shapes (offline lesson)", "offline-shapes.zip", "Shapes"}};

QByteArray offlinePackage(const OfflinePackage &package)
{
    const QByteArray page
            = QByteArrayLiteral(
                      "<!DOCTYPE html><html lang=\"en\"><head><meta "
                      "charset=\"utf-8\"><title>%TITLE%</title>"
                      "</head><body><h1>%TITLE%</h1><p>A lesson kept on this computer: it opens "
                      "without the network.</p><svg width=\"240\" height=\"80\" viewBox=\"0 0 240 "
                      "80\">"
                      "<circle cx=\"40\" cy=\"40\" r=\"30\" fill=\"#5280fb\"/>"
                      "<rect x=\"90\" y=\"10\" width=\"60\" height=\"60\" fill=\"#f5a623\"/>"
                      "<polygon points=\"200,10 230,70 170,70\" "
                      "fill=\"#3cb371\"/></svg></body></html>\n")
                      .replace("%TITLE%", package.title);
    // The package holds the folder the client keeps it in.
    const QString folder = QString::fromLatin1(package.file).section(QLatin1Char('.'), 0, 0);
    return ZipPackage::make({{folder + QStringLiteral("/index.html"), page}});
}

// BT.601 studio range, as the players read 4:2:0 YUV.
void yuvOf(const Colour &colour, quint8 *y, quint8 *u, quint8 *v)
{
    const double r = colour.red, g = colour.green, b = colour.blue;
    *y = quint8(16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256);
    *u = quint8(128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256);
    *v = quint8(128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256);
}

// The planes of one picture of 4:2:0 YUV: one colour, with a white bar
// that crosses it once a second and a half.
struct Planes
{
    QByteArray luma;
    QByteArray blue; // U
    QByteArray red;  // V
};
Planes yuvPicture(const Colour &colour, int frame)
{
    quint8 y = 0, u = 0, v = 0;
    yuvOf(colour, &y, &u, &v);
    const int barWidth = kWidth / 8;
    const int barLeft = (frame * 6) % (kWidth - barWidth);
    Planes planes{QByteArray(kWidth * kHeight, char(y)),
                  QByteArray(kWidth * kHeight / 4, char(u)),
                  QByteArray(kWidth * kHeight / 4, char(v))};
    for (int row = 0; row < kHeight; ++row)
        planes.luma.replace(row * kWidth + barLeft, barWidth, QByteArray(barWidth, char(235)));
    return planes;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray le16(quint16 value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// 16-bit mono PCM at kSampleRate, fading in and out so that a loop does not
// click.
QByteArray tonePcm(int hz, int seconds)
{
    const int samples = kSampleRate * seconds;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const double fade = std::min(1.0, std::min(i, samples - i) / (0.2 * kSampleRate));
        const double value = 0.3 * fade * std::sin(2 * M_PI * hz * i / kSampleRate);
        qToLittleEndian(qint16(value * 32767), pcm.data() + 2 * i);
    }
    return pcm;
}

// A RIFF chunk: its code, its size and its bytes (of an even count here).
QByteArray riffChunk(const char *code, const QByteArray &bytes)
{
    return QByteArray(code, 4) + le32(quint32(bytes.size())) + bytes;
}

QByteArray riffList(const char *type, const QByteArray &chunks)
{
    return riffChunk("LIST", QByteArray(type, 4) + chunks);
}

// A stream header: its kind and format code, the time scale and rate of
// its units, their count, the largest chunk, and the size of one unit
// (0: a picture a chunk).
QByteArray streamHeader(const char *type,
                        const char *handler,
                        quint32 scale,
                        quint32 rate,
                        quint32 length,
                        quint32 largest,
                        quint32 unitSize)
{
    return riffChunk("strh",
                     QByteArray(type, 4) + QByteArray(handler, 4) + le32(0) + le32(0) + le32(0)
                             + le32(scale) + le32(rate) + le32(0) + le32(length) + le32(largest)
                             + le32(0xFFFFFFFF) + le32(unitSize) + le16(0) + le16(0)
                             + le16(quint16(unitSize ? 0 : kWidth))
                             + le16(quint16(unitSize ? 0 : kHeight)));
}

// The class's recording as AVI: uncompressed 4:2:0 pictures (I420) and the
// line's tone as PCM, each picture followed by its tenth of a second of
// sound, which every player reads without a decoder of its own.
QByteArray recording(const Recording &recorded)
{
    const int frames = kFps * kRecordingSeconds;
    const int frameBytes = kWidth * kHeight * 3 / 2;
    const QByteArray pcm = tonePcm(recorded.hz, kRecordingSeconds);
    const int soundBytes = pcm.size() / frames;
    const QByteArray mainHeader = riffChunk(
            "avih",
            le32(1000000 / kFps) + le32(quint32((frameBytes + soundBytes) * kFps))
                    + le32(0)
                    // Indexed and interleaved.
                    + le32(0x10 | 0x100) + le32(frames) + le32(0) + le32(2) + le32(frameBytes)
                    + le32(kWidth) + le32(kHeight) + QByteArray(16, '\0'));
    const QByteArray pictureFormat
            = riffChunk("strf",
                        le32(40) + le32(kWidth) + le32(kHeight) + le16(1) + le16(12) + "I420"
                                + le32(frameBytes) + QByteArray(16, '\0'));
    const QByteArray soundFormat = riffChunk("strf",
                                             le16(1) + le16(1) + le32(kSampleRate)
                                                     + le32(kSampleRate * 2) + le16(2) + le16(16));
    const QByteArray headers = riffList(
            "hdrl",
            mainHeader
                    + riffList("strl",
                               streamHeader("vids", "I420", 1, kFps, frames, frameBytes, 0)
                                       + pictureFormat)
                    + riffList("strl",
                               streamHeader("auds",
                                            "\0\0\0\0",
                                            2,
                                            kSampleRate * 2,
                                            quint32(pcm.size() / 2),
                                            soundBytes,
                                            2)
                                       + soundFormat));
    QByteArray movie("movi");
    QByteArray index;
    for (int frame = 0; frame < frames; ++frame) {
        const Planes planes = yuvPicture(recorded.colour, frame);
        // Offsets count from the list's type code.
        index += "00dc" + le32(0x10) + le32(quint32(movie.size())) + le32(frameBytes);
        movie += riffChunk("00dc", planes.luma + planes.blue + planes.red);
        index += "01wb" + le32(0x10) + le32(quint32(movie.size())) + le32(soundBytes);
        movie += riffChunk("01wb", pcm.mid(frame * soundBytes, soundBytes));
    }
    return riffChunk("RIFF",
                     "AVI " + headers + riffChunk("LIST", movie) + riffChunk("idx1", index));
}

// The tone as WAV.
QByteArray tone(int hz, int seconds = kTrackSeconds)
{
    const QByteArray pcm = tonePcm(hz, seconds);
    return "RIFF" + le32(quint32(36 + pcm.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1)
           + le32(kSampleRate) + le32(kSampleRate * 2) + le16(2) + le16(16) + "data"
           + le32(quint32(pcm.size())) + pcm;
}

// ---- The class documents ----
//
// What a teacher opens from the cloud box in the demonstration's classes:
// a picture, numbered PDF pages, a tone, a video and a web courseware, each
// in colours of its own so that a board shows which one is open.

const Colour kPictureGround{120, 60, 200};
const Colour kPageGrounds[] = {{40, 120, 90}, {200, 100, 40}, {60, 90, 170}};
const Colour kVideoGround{40, 150, 160};
const int kDocumentToneHz = 440;
const int kDocumentToneSeconds = 30;
// Its frames are uncompressed: a few a second keep the file small.
const int kVideoFps = 5;
const int kVideoSeconds = 30;

QByteArray be32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray be16(quint16 value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = type + data;
    const auto *bytes = reinterpret_cast<const Bytef *>(typed.constData());
    return be32(quint32(data.size())) + typed + be32(quint32(crc32(0, bytes, uInt(typed.size()))));
}

// A square and a circle on the picture's ground, as 8-bit RGB.
QByteArray shapesPicture()
{
    const int width = 400, height = 300;
    QByteArray rows;
    rows.reserve((width * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        rows += char(0); // no filter
        for (int x = 0; x < width; ++x) {
            const bool square = x >= 60 && x < 180 && y >= 90 && y < 210;
            const bool circle = (x - 290) * (x - 290) + (y - 150) * (y - 150) < 60 * 60;
            const Colour colour = square   ? Colour{245, 166, 35}
                                  : circle ? Colour{250, 250, 250}
                                           : kPictureGround;
            rows += char(quint8(colour.red));
            rows += char(quint8(colour.green));
            rows += char(quint8(colour.blue));
        }
    }
    uLongf packedSize = compressBound(uLong(rows.size()));
    QByteArray packed(int(packedSize), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(packed.data()),
              &packedSize,
              reinterpret_cast<const Bytef *>(rows.constData()),
              uLong(rows.size()),
              Z_BEST_SPEED);
    packed.truncate(int(packedSize));
    // 8-bit RGB, deflate, no interlace.
    const QByteArray header = be32(width) + be32(height) + QByteArray("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", packed)
           + pngChunk("IEND", QByteArray());
}

// Landscape pages, each of its own colour, numbered in large letters of
// the standard Helvetica (no font to embed).
QByteArray numberedPdf()
{
    const int pageCount = int(std::size(kPageGrounds));
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                              QByteArray(),
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray kids;
    for (int page = 0; page < pageCount; ++page) {
        const Colour &ground = kPageGrounds[page];
        const QByteArray content = QStringLiteral("%1 %2 %3 rg 0 0 800 600 re f 1 1 1 rg "
                                                  "BT /F1 140 Tf 170 260 Td (Page %4) Tj ET "
                                                  "BT /F1 60 Tf 330 160 Td (of %5) Tj ET")
                                           .arg(ground.red / 255, 0, 'f', 3)
                                           .arg(ground.green / 255, 0, 'f', 3)
                                           .arg(ground.blue / 255, 0, 'f', 3)
                                           .arg(page + 1)
                                           .arg(pageCount)
                                           .toLatin1();
        const int pageObject = objects.size() + 1;
        objects << QStringLiteral("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 800 600] "
                                  "/Resources << /Font << /F1 3 0 R >> >> /Contents %1 0 R >>")
                           .arg(pageObject + 1)
                           .toLatin1()
                << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
                           + "\nendstream";
        kids += QByteArray::number(pageObject) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count "
                 + QByteArray::number(pageCount) + " >>";
    QByteArray pdf = "%PDF-1.4\n";
    QByteArray offsets;
    for (int k = 0; k < objects.size(); ++k) {
        offsets += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(k + 1) + " 0 obj\n" + objects.at(k) + "\nendobj\n";
    }
    const QByteArray count = QByteArray::number(objects.size() + 1);
    return pdf + "xref\n0 " + count + "\n0000000000 65535 f \n" + offsets + "trailer\n<< /Size "
           + count + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(pdf.size()) + "\n%%EOF\n";
}

QByteArray mp4Box(const char *type, const QByteArray &payload)
{
    return be32(quint32(8 + payload.size())) + type + payload;
}

QByteArray mp4FullBox(const char *type, quint32 flags, const QByteArray &payload)
{
    return mp4Box(type, be32(flags) + payload); // version 0
}

// The identity transformation, as the movie and track headers carry it.
QByteArray mp4Matrix()
{
    return be32(0x10000) + be32(0) + be32(0) + be32(0) + be32(0x10000) + be32(0) + be32(0) + be32(0)
           + be32(0x40000000);
}

// The movie's header boxes for frames of that size, the first at the offset
// of the file.
QByteArray mp4Movie(int frames, int frameBytes, quint32 firstFrameOffset)
{
    const quint32 milliseconds = quint32(frames) * 1000 / kVideoFps;
    const QByteArray zeros8(8, '\0');
    const QByteArray movieHeader = mp4FullBox(
            "mvhd",
            0,
            be32(0) + be32(0) + be32(1000) + be32(milliseconds) + be32(0x10000) + be16(0x100)
                    + QByteArray(10, '\0') + mp4Matrix() + QByteArray(24, '\0') + be32(2));
    const QByteArray trackHeader
            = mp4FullBox("tkhd",
                         3, // enabled, in the movie
                         be32(0) + be32(0) + be32(1) + be32(0) + be32(milliseconds) + zeros8
                                 + be16(0) + be16(0) + be16(0) + be16(0) + mp4Matrix()
                                 + be32(quint32(kWidth) << 16) + be32(quint32(kHeight) << 16));
    const QByteArray mediaHeader = mp4FullBox(
            "mdhd",
            0,
            be32(0) + be32(0) + be32(kVideoFps) + be32(quint32(frames)) + be16(0x55C4) + be16(0));
    const QByteArray handler
            = mp4FullBox("hdlr", 0, be32(0) + "vide" + QByteArray(12, '\0') + "Video\0");
    // Packed 4:2:2 pictures (U Y V Y), which both media players read as
    // they are, without a decoder of their own; they disagree on the
    // planes of a 4:2:0 "yv12", and one has no "I420".
    const QByteArray sampleEntry
            = mp4Box("2vuy",
                     QByteArray(6, '\0') + be16(1) + QByteArray(16, '\0') + be16(kWidth)
                             + be16(kHeight) + be32(0x480000) + be32(0x480000) + be32(0) + be16(1)
                             + QByteArray(32, '\0') + be16(24) + be16(0xFFFF));
    const QByteArray sampleTable = mp4Box(
            "stbl",
            mp4FullBox("stsd", 0, be32(1) + sampleEntry)
                    + mp4FullBox("stts", 0, be32(1) + be32(quint32(frames)) + be32(1))
                    + mp4FullBox("stsc", 0, be32(1) + be32(1) + be32(quint32(frames)) + be32(1))
                    + mp4FullBox("stsz", 0, be32(quint32(frameBytes)) + be32(quint32(frames)))
                    + mp4FullBox("stco", 0, be32(1) + be32(firstFrameOffset)));
    const QByteArray mediaInformation = mp4Box(
            "minf",
            mp4FullBox("vmhd", 1, be16(0) + be16(0) + be16(0) + be16(0))
                    + mp4Box("dinf", mp4FullBox("dref", 0, be32(1) + mp4FullBox("url ", 1, {})))
                    + sampleTable);
    return mp4Box(
            "moov",
            movieHeader
                    + mp4Box("trak",
                             trackHeader
                                     + mp4Box("mdia", mediaHeader + handler + mediaInformation)));
}

// The picture as packed 4:2:2, U Y V Y for each two pixels of a row: each
// chroma sample of the 4:2:0 planes serves the two rows it covers.
QByteArray packed422(const Planes &planes)
{
    QByteArray packed;
    packed.reserve(kWidth * kHeight * 2);
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; column += 2) {
            const int chroma = (row / 2) * (kWidth / 2) + column / 2;
            packed += planes.blue.at(chroma);
            packed += planes.luma.at(row * kWidth + column);
            packed += planes.red.at(chroma);
            packed += planes.luma.at(row * kWidth + column + 1);
        }
    }
    return packed;
}

// The moving bar on the video's ground as an MP4 file, its frames
// uncompressed.
QByteArray movingBarVideo()
{
    const int frames = kVideoFps * kVideoSeconds;
    const int frameBytes = kWidth * kHeight * 2;
    const QByteArray fileType = mp4Box("ftyp", QByteArray("isom") + be32(0x200) + "isomiso2mp41");
    // The header before the pictures, so that a player streaming the file
    // knows them at once; its size does not depend on the offset it holds.
    const int headerSize = fileType.size() + mp4Movie(frames, frameBytes, 0).size();
    QByteArray video = fileType + mp4Movie(frames, frameBytes, quint32(headerSize + 8));
    video.reserve(headerSize + 8 + frames * frameBytes);
    video += be32(quint32(8 + frames * frameBytes)) + "mdat";
    for (int frame = 0; frame < frames; ++frame)
        video += packed422(yuvPicture(kVideoGround, frame));
    return video;
}

// The tone as MP3, encoded by lame; empty (logged) when lame cannot.
QByteArray documentTone()
{
    QProcess lame;
    lame.start(QStringLiteral("lame"),
               {QStringLiteral("--quiet"),
                QStringLiteral("-f"),
                QStringLiteral("-"),
                QStringLiteral("-")});
    if (lame.waitForStarted()) {
        lame.write(tone(kDocumentToneHz, kDocumentToneSeconds));
        lame.closeWriteChannel();
    }
    if (!lame.waitForFinished() || lame.exitStatus() != QProcess::NormalExit
        || lame.exitCode() != 0) {
        qCWarning(lcDemoMedia).noquote()
                << "the audio document is not made: lame failed:" << lame.errorString()
                << lame.readAllStandardError().trimmed();
        return {};
    }
    return lame.readAllStandardOutput();
}

// A web courseware of four slides, turned through the playback controller
// the client's courseware player drives, each slide with speaker notes.
const char kWebLesson[] = R"HTML(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Web lesson</title>
<style>html, body { margin: 0; height: 100%; overflow: hidden; font-family: sans-serif; }
.slide { display: none; position: absolute; top: 0; left: 0; right: 0; bottom: 0;
         color: #ffffff; text-align: center; }
.slide.shown { display: block; }
.slide h1 { font-size: 14vh; margin: 26vh 0 4vh; }
.slide p { font-size: 5vh; }</style></head><body>
<div class="slide shown" style="background: #1f7a8c"><h1>Slide 1</h1><p>Colours around us</p></div>
<div class="slide" style="background: #8c3c78"><h1>Slide 2</h1><p>Warm and cold colours</p></div>
<div class="slide" style="background: #5a8228"><h1>Slide 3</h1><p>Mixing two colours</p></div>
<div class="slide" style="background: #aa6e14"><h1>Slide 4</h1><p>Your favourite colour</p></div>
<script>
(function () {
  var slides = document.getElementsByClassName('slide');
  var notes = ['Greet the class and ask what colours they see in the room.',
               'Let each student name one warm and one cold colour.',
               'Show how blue and yellow make green; ask for another pair.',
               'Each student says their favourite colour and why.'];
  var index = 0;
  window.slidesCount = slides.length;
  window.currentSlideStep = 0;
  window.currentSlideStepMax = 0;
  function show(wanted) {
    var next = Math.max(0, Math.min(slides.length - 1, Number(wanted) || 0));
    if (next === index) return;
    slides[index].className = 'slide';
    slides[next].className = 'slide shown';
    index = next;
    var sdk = window.NBRDocJSSDK;
    if (sdk && sdk.notifyPageChanged) sdk.notifyPageChanged(index + 1, 0);
  }
  var steps = { count: function () { return 1; } };
  window.playbackController = {
    playbackState: function () { return 'paused'; },
    currentSlideIndex: function () { return index; },
    currentSlide: function () { return { animationSteps: function () { return steps; } }; },
    gotoSlide: function (wanted) { show(wanted); },
    gotoFirstSlide: function () { show(0); },
    gotoPreviousStep: function () { show(index - 1); },
    gotoNextStep: function () { show(index + 1); },
    gotoLastSlide: function () { show(slides.length - 1); }
  };
  // A student's copy follows the teacher's turns here.
  window.gotoSlide = function (wanted) { show(wanted); };
  // No state of its own to share beyond the slide shown.
  window.pageStepChanged = function () {};
  window.getJsStatusCmd = function () { return ''; };
  window.clientGetSlideNotes = function (page) { return notes[Number(page) - 1] || ''; };
})();
</script></body></html>
)HTML";

// The class documents' files; the seed lists them as "/media/<file>".
struct ClassDocument
{
    const char *file;
    const char *type;
    std::function<QByteArray()> content;
};
const ClassDocument kDocuments[] = {
        {"shapes.png", "image/png", shapesPicture},
        {"numbered-pages.pdf", "application/pdf", numberedPdf},
        {"tone.mp3", "audio/mpeg", documentTone},
        {"moving-bar.mp4", "video/mp4", movingBarVideo},
        {"web-lesson.html",
         "text/html; charset=utf-8",
         [] {
             return QByteArray(kWebLesson);
         }},
};

bool writeOnce(const QString &path, const std::function<QByteArray()> &content, QString *error)
{
    if (QFile::exists(path))
        return true;
    // Nothing made (its maker logged why) is not written: a later start
    // tries again, and the server serves the rest meanwhile.
    const QByteArray bytes = content();
    if (bytes.isEmpty())
        return true;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) >= 0 && file.commit())
        return true;
    *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
}

} // namespace

bool write(const QString &folder, QString *error)
{
    for (const Recording &recorded : kRecordings) {
        if (!writeOnce(
                    folder + '/' + recorded.file,
                    [&recorded] { return recording(recorded); },
                    error))
            return false;
    }
    for (const Tone &track : kTones) {
        if (!writeOnce(
                    folder + '/' + track.file, [&track] { return tone(track.hz); }, error))
            return false;
    }
    for (const OfflinePackage &package : kPackages) {
        if (!writeOnce(
                    folder + '/' + package.file,
                    [&package] { return offlinePackage(package); },
                    error))
            return false;
    }
    for (const ClassDocument &document : kDocuments) {
        if (!writeOnce(folder + '/' + document.file, document.content, error))
            return false;
    }
    return true;
}

QList<Package> offlinePackages()
{
    QList<Package> list;
    for (const OfflinePackage &package : kPackages)
        list.append({QString::fromLatin1(package.name), QString::fromLatin1(package.file)});
    return list;
}

QList<Track> tracks()
{
    QList<Track> list;
    for (const Tone &track : kTones)
        list.append({QString::fromLatin1(track.name), QString::fromLatin1(track.file)});
    return list;
}

bool isMediaFile(const QString &name)
{
    for (const Recording &recorded : kRecordings) {
        if (name == QLatin1String(recorded.file))
            return true;
    }
    for (const Tone &track : kTones) {
        if (name == QLatin1String(track.file))
            return true;
    }
    for (const OfflinePackage &package : kPackages) {
        if (name == QLatin1String(package.file))
            return true;
    }
    for (const ClassDocument &document : kDocuments) {
        if (name == QLatin1String(document.file))
            return true;
    }
    return false;
}

QByteArray contentType(const QString &name)
{
    for (const ClassDocument &document : kDocuments) {
        if (name == QLatin1String(document.file))
            return document.type;
    }
    if (name.endsWith(QLatin1String(".wav")))
        return QByteArrayLiteral("audio/wav");
    if (name.endsWith(QLatin1String(".zip")))
        return QByteArrayLiteral("application/zip");
    return QByteArrayLiteral("video/x-msvideo");
}

} // namespace DemoMedia
