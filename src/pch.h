// Qt headers only: anything of our own here would rebuild the world on each change.
#pragma once

#ifdef __cplusplus
#include <QtCore>
#include <QtGui>
#include <QtNetwork>
#include <QtWidgets>
#endif
