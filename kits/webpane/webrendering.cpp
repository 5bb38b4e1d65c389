#include "webrendering.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

Q_LOGGING_CATEGORY(lcRendering, "classdesk.webpane.rendering")

namespace WebRendering {

const char kForceVariable[] = "CLASSDESK_RENDERING";

namespace {

// The name the OpenGL driver gives itself, read through a context made
// current on an offscreen surface; empty when there is no OpenGL.
QString openGlRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *name
            = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

Kind decideAndLog()
{
    const QByteArray quickBackend = qgetenv("QT_QUICK_BACKEND");
    if (!quickBackend.isEmpty() && !qEnvironmentVariableIsSet(kForceVariable)) {
        qCDebug(lcRendering).noquote()
                << "rendering: as QT_QUICK_BACKEND says:" << QString::fromLocal8Bit(quickBackend);
        return quickBackend == "software" ? Kind::Software : Kind::OpenGL;
    }
    QString reason;
    const Kind kind = decide(qEnvironmentVariable(kForceVariable),
                             QGuiApplication::platformName(),
                             openGlRenderer,
                             &reason);
    // Before any Qt Quick window exists: the web engine reads it when it
    // starts, and turns its own OpenGL off with it.
    if (kind == Kind::Software)
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    qCDebug(lcRendering).noquote()
            << "rendering:" << (kind == Kind::Software ? "software" : "opengl") << reason;
    return kind;
}

} // namespace

bool isSoftwareRenderer(const QString &renderer)
{
    static const char *const kEmulated[] = {"llvmpipe", "softpipe", "swrast", "software"};
    for (const char *name : kEmulated) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

Kind decide(const QString &forced,
            const QString &platform,
            const std::function<QString()> &renderer,
            QString *reason)
{
    if (forced == QLatin1String("software") || forced == QLatin1String("opengl")) {
        *reason = QStringLiteral("(forced by %1)").arg(QLatin1String(kForceVariable));
        return forced == QLatin1String("software") ? Kind::Software : Kind::OpenGL;
    }
    if (!forced.isEmpty()) {
        qCWarning(lcRendering).noquote()
                << "rendering:" << kForceVariable
                << "is neither \"software\" nor \"opengl\":" << forced << "- chosen as if not set";
    }
    if (platform == QLatin1String("offscreen")) {
        *reason = QStringLiteral("(no screen)");
        return Kind::Software;
    }
    const QString name = renderer();
    if (name.isEmpty()) {
        *reason = QStringLiteral("(no OpenGL)");
        return Kind::Software;
    }
    const bool emulated = isSoftwareRenderer(name);
    *reason = QStringLiteral("(OpenGL renderer \"%1\"%2)")
                      .arg(name, emulated ? QStringLiteral(" draws on the processor") : QString());
    return emulated ? Kind::Software : Kind::OpenGL;
}

Kind choose()
{
    static const Kind chosen = decideAndLog();
    return chosen;
}

} // namespace WebRendering
