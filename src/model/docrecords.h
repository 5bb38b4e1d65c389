#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

// The records of the class-state store: a class's document list entry, one
// document of a class, and the class itself. Copied by value.

class DocNodeInfo
{
public:
    DocNodeInfo() = default;
    DocNodeInfo(const QString &url, const QString &name, qint32 type)
        : docUrl(url)
        , docName(name)
        , docType(type)
    {}
    DocNodeInfo(const DocNodeInfo &) = default;
    DocNodeInfo &operator=(const DocNodeInfo &) = default;
    virtual ~DocNodeInfo() = default;

    bool operator==(const DocNodeInfo &other) const
    {
        return docUrl == other.docUrl && docName == other.docName && docType == other.docType;
    }

    QString docUrl;
    // Empty for whiteboard documents.
    QString docName;
    // The document manager's type of the document.
    qint32 docType = 0;
};

// A row of t_scribble_doc_1_1 plus the page data loaded for recovery.
class DocInfoSqlData
{
public:
    DocInfoSqlData() = default;
    DocInfoSqlData(const DocInfoSqlData &) = default;
    DocInfoSqlData &operator=(const DocInfoSqlData &) = default;
    virtual ~DocInfoSqlData() = default;

    QString institutionId;
    QString classId;
    QString docUrl;
    QString docName;
    QString lastPageId;
    QByteArray snapshot;
    QString backupUrl;
    // Page id -> whiteboard data; memory only, replayed once after a restart.
    QMap<QString, QByteArray> pageData;
};

// The row of t_scribble_class_1_1 plus its decoded document list.
class ClassDocListSqlData
{
public:
    ClassDocListSqlData() = default;
    ClassDocListSqlData(const ClassDocListSqlData &) = default;
    ClassDocListSqlData &operator=(const ClassDocListSqlData &) = default;
    virtual ~ClassDocListSqlData() = default;

    QString institutionId;
    QString classId;
    // The encoded document list (see serializationCenter::docListserialize).
    QByteArray docList;
    // The highest whiteboard number in use.
    qint32 whiteboardStartIndex = 0;
    // The document shown last, reopened first after a restart.
    QString defaultDocUrl;
    QString defaultDocName;
    QVector<DocNodeInfo> docNodes;
};
