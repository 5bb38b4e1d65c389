#pragma once

#include "httpserver.h"

#include <cefwebview.h>

#include <QStringList>
#include <QVariant>

#include <cstdint>

class CefWebAdapter;

/*
 * A browser view without a browser that records what a page bridge asks of
 * it. Its address is whatever the test says the browser shows.
 */
class RecordingView : public CefWebView
{
public:
    QStringList loads;
    QStringList scripts;
    int stops = 0;
    int reloads = 0;
    QString shownUrl;
    uint32_t nextId = 1;

    void load(const QString &url) override
    {
        loads.append(url);
        shownUrl = url;
    }
    void executeJavaScript(const QString &script) override { scripts.append(script); }
    uint32_t evalAsync(const QString &script) override
    {
        scripts.append(script);
        return nextId;
    }
    void stop() override { ++stops; }
    QString url() const override { return shownUrl; }
    void reload() override { ++reloads; }
};

// The value of expression in the adapter's page (a real browser), read
// through evalAsync; invalid when the page does not answer in a minute, or
// its adapter goes first.
QVariant evalInPage(CefWebAdapter *adapter, const QString &expression);

// How many renderer processes the browser runs for this process's pages:
// the children of the browser's zygote processes, themselves children of
// this process (a renderer is forked from a zygote).
int rendererProcessCount();

// An answer that closes the connection without a word: the browser shows its
// load-failure page.
HttpServer::Response droppedConnection(const HttpServer::Request &request);

// Serves at path a courseware page that speaks the courseware bridge
// (window.NBRDocJSSDK) as a real one does. It offers a playback controller
// of 5 pages and keeps what it went through in window.fixture: "calls" (the
// turns it was asked for), "messages" (the document messages handed to it),
// "states" (the interaction states handed to it) and "shown" ("show" and
// "hide" as the client told it). Its own controls: nextPage(), and
// send(msg, body[, target]), which sends a document message.
void serveCoursewarePage(HttpServer &server, const QString &path);
