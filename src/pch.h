// The Qt headers most of our sources include, compiled once and reused by the
// core, the programs and every test. Only what most files use: each file still
// includes what it needs, and every header added here is parsed (and hashed by
// ccache) for every compile, whether the file uses it or not.
// Qt headers only: anything of our own here would rebuild the world on each change.
#pragma once

#ifdef __cplusplus
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <QVector>
#include <QWidget>
#endif
