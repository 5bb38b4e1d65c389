#pragma once

#include <QString>

class ReportFilePara;

// Fills upload parameters from the running client. GUI thread.
class LogFileInfoGenerator
{
public:
    // False, leaving the record as it was, when the business server address
    // is empty. cmdType, fileType, fileDir and searchLog are not changed.
    static bool generateUploadPara(ReportFilePara &para);

    // "0" for exactly "teacher", "1" for every other client type.
    static QString userTypeOf(const QString &clientType);
    // "ProductName" and "ProductTn" of group "product" in "ovupdate.ini"
    // beside the executable; empty when missing.
    static void readProductFacts(QString &productName, QString &productTn);
};
