#include "classpages.h"

#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

namespace {

const char kStyle[] = R"CSS(
body { font-family: sans-serif; margin: 2em; background: #f5f7fa; color: #222; }
form, li { margin: 0.5em 0; }
label { display: block; margin: 0.3em 0; }
#message { color: #b00020; }
.title { font-weight: bold; }
)CSS";

// The start page. The page object ("webAdapter") is the client's; the
// notification function answers the class requests of light-weight classes.
const char kStartPage[] = R"HTML(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>classdesk</title><style>%STYLE%</style></head>
<body>
<h1>classdesk</h1>
<form id="login">
  <label>Log-in <input id="name" name="login" autocomplete="username" required autofocus></label>
  <label>Password <input id="password" name="password" type="password" autocomplete="current-password" required></label>
  <button id="enter" type="submit">Log in</button>
</form>
<p id="message" role="status"></p>
<ul id="classes"></ul>
<script>
(function () {
  'use strict';
  var token = '';
  var message = document.getElementById('message');
  var list = document.getElementById('classes');
  function adapter() { return window.webAdapter; }
  function call(method, path, body) {
    var headers = { 'Content-Type': 'application/json' };
    if (token) headers.Authorization = 'Bearer ' + token;
    return fetch(path, { method: method, headers: headers, body: body ? JSON.stringify(body) : undefined })
      .then(function (reply) { return reply.json(); });
  }
  function enter(record) {
    if (adapter()) adapter().joinClassRoomWithCallback(JSON.stringify(record), 'classdeskNotify');
  }
  function showClasses(classes) {
    list.textContent = '';
    classes.forEach(function (record) {
      var item = document.createElement('li');
      var title = document.createElement('span');
      title.className = 'title';
      title.textContent = record.title;
      var when = document.createElement('span');
      when.textContent = ' ' + record.startTime + ' ';
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Enter';
      button.addEventListener('click', function () { enter(record); });
      item.appendChild(title);
      item.appendChild(when);
      item.appendChild(button);
      list.appendChild(item);
    });
    // The keyboard goes on where the user is: the first class.
    var first = list.querySelector('button');
    if (first) first.focus();
  }
  document.getElementById('login').addEventListener('submit', function (event) {
    event.preventDefault();
    message.textContent = '';
    token = '';
    call('POST', '/page/login', {
      login: document.getElementById('name').value,
      password: document.getElementById('password').value
    }).then(function (answer) {
      if (answer.status !== 'ok') { message.textContent = answer.message; return; }
      token = answer.data.token;
      if (adapter()) adapter().loginResponse(JSON.stringify(answer.data));
      return call('GET', '/page/classes').then(function (classes) {
        if (classes.status === 'ok') showClasses(classes.data);
        else message.textContent = classes.message;
      });
    }).catch(function (error) { message.textContent = String(error); });
  });
  // The client's class requests: the page starts and ends light-weight
  // classes with the server and answers through commonNotifyCallback.
  window.classdeskNotify = function (note) {
    if (!note || (note.notify !== 'startClass' && note.notify !== 'endClass') || !adapter()) return;
    var body = note.body || {};
    var path = note.notify === 'startClass' ? '/quillmoor/class/start' : '/quillmoor/class/end';
    var saved = token;
    token = body.token || token;
    call('POST', path, { room_id: String(body.room_id), user_id: String(body.userid) })
      .then(function (answer) {
        var ok = answer.status === 'ok';
        var data = { lesson: String(body.room_id) };
        if (ok) { data.actual_time = answer.time; data.server_time = answer.time; }
        else { data.msg = answer.message; }
        adapter().commonNotifyCallback(0, JSON.stringify({ notify: note.notify, body: { status: ok ? '1' : '0', data: data } }));
      });
    token = saved;
  };
})();
</script>
</body></html>
)HTML";

// The in-class pages share one plain page: its name and the class it was
// opened for, set as text.
const char kInClassPage[] = R"HTML(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>%TITLE%</title><style>%STYLE%</style></head>
<body>
<h1>%TITLE%</h1>
<p>Class <span id="lesson"></span></p>
<script>
(function () {
  'use strict';
  var query = new URLSearchParams(window.location.search);
  document.getElementById('lesson').textContent =
    query.get('lessonId') || query.get('lesson_id') || query.get('room_id') || query.get('classId') || '';
})();
</script>
</body></html>
)HTML";

struct InClassPage
{
    const char *name;
    const char *title;
};

const InClassPage kInClassPages[] = {
        {"grouprank", "Group ranking"},
        {"groupmanager", "Group manager"},
        {"handsup", "Hands up"},
        {"group", "Group"},
        {"cloudbox", "Cloud box"},
        {"share", "Share"},
        {"workbench", "Workbench"},
        {"webview", "Web view"},
};

QByteArray filled(const char *page, const char *title)
{
    QByteArray text(page);
    text.replace("%STYLE%", kStyle);
    text.replace("%TITLE%", title);
    return text;
}

} // namespace

namespace ClassPages {

QByteArray page(const QString &path)
{
    if (path == QLatin1String("/") || path == QLatin1String("/pages/start")
        || path == QLatin1String("/pages/bridge"))
        return filled(kStartPage, "");
    for (const InClassPage &inClass : kInClassPages) {
        if (path == QLatin1String("/pages/") + QLatin1String(inClass.name))
            return filled(kInClassPage, inClass.title);
    }
    return {};
}

QString launchLink(const QJsonObject &user, const QJsonObject &classRecord)
{
    const auto encoded = [](const QJsonObject &record) {
        return QString::fromLatin1(QJsonDocument(record).toJson(QJsonDocument::Compact).toBase64());
    };
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("version"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("encodedata"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("user"),
                       QString::fromLatin1(QUrl::toPercentEncoding(encoded(user))));
    query.addQueryItem(QStringLiteral("class"),
                       QString::fromLatin1(QUrl::toPercentEncoding(encoded(classRecord))));
    return QStringLiteral("classdesk://join?") + query.toString(QUrl::FullyEncoded);
}

} // namespace ClassPages
