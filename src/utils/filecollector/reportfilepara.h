#pragma once

#include <QString>

class JsonStrBuilder;

/*
 * The head of every message to the reporter program; alone it is the
 * keep-alive {"cmdType":"ping"}. Commands: "upload", "updateinfo", "ping".
 */
class CmdParamHeader
{
public:
    void fromJson(const QString &json);
    void addToJson(JsonStrBuilder &builder) const;
    QString toJsonStr() const;

    QString cmdType;
};

/*
 * Everything the reporter program needs to know about one batch of collected
 * logs: its command line, the "updateinfo" message and the upload-info file.
 * Every value is text. productName, productTn and userType travel only on
 * the command line.
 */
class ReportFilePara : public CmdParamHeader
{
public:
    // Then the 13 keyed fields; productName, productTn and userType stay.
    void fromJson(const QString &json);
    // "cmdType" and the 13 keyed fields, all as strings.
    QString toJsonStr() const;
    bool toFile(const QString &path) const;
    // Reads the file, then forces searchLog "0", fileDir "" and noUpload "0".
    bool fromFile(const QString &path);
    // serverUrl, masterName and guid are all set.
    bool isValide() const;
    // The 13 keyed fields; cmdType, productName, productTn, userType stay.
    void copyContent(const ReportFilePara &other);

    QString productName;
    QString productTn;
    QString userType;
    QString serverUrl;
    QString fileType;
    QString guid;
    QString masterName;
    QString version;
    QString institutionId;
    QString userId;
    QString description;
    QString uploadMode;
    QString noUpload;
    QString fileDir;
    QString searchLog = QStringLiteral("0");
    QString classId;
};

// The parameters of one uploaded file; no flow of the client fills them yet.
class UploadFilePara : public ReportFilePara
{
public:
    // Copies the three fields below only.
    void copyContent(const UploadFilePara &other);

    QString fileName;
    QString filePath;
    int fileSize = 0;
};
