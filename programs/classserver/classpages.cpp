#include "classpages.h"

#include "classtoolpages.h"

#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

using namespace ClassToolPages;

namespace {

const char kStyle[] = R"CSS(
body { font-family: sans-serif; margin: 2em; background: #f5f7fa; color: #222; }
form, li { margin: 0.5em 0; }
label { display: block; margin: 0.3em 0; }
#message { color: #b00020; }
.title { font-weight: bold; }
#slides button { min-width: 4em; min-height: 3em; margin: 0.3em; }
#slides button.current { outline: 3px solid #4a7cf0; font-weight: bold; }
body.mini { margin: 0; padding: 0 1em; height: 50px; box-sizing: border-box; overflow: hidden;
            display: flex; align-items: center; gap: 1em; background: #fff; }
body.mini .title { flex: 1; overflow: hidden; white-space: nowrap; text-overflow: ellipsis; }
)CSS";

// The start page. The page object ("webAdapter") is the client's; the
// notification function answers the class requests of light-weight classes.
const char kStartPage[] = R"HTML(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>classdesk</title><style>%STYLE%</style>
<style>
/* The start page in the client's own look: a card, its blue buttons. */
body { display: flex; justify-content: center; margin: 0; padding: 48px 24px;
       font: 14px/1.5 "PingFang SC", "Noto Sans", "DejaVu Sans", sans-serif; }
main { width: 100%; max-width: 560px; background: #fff; border-radius: 12px;
       box-shadow: 0 4px 24px rgba(31, 45, 80, 0.12); padding: 32px 40px; }
h1 { margin: 0 0 24px; font-size: 24px; color: #1f2d50; }
label { display: grid; grid-template-columns: 96px 1fr; align-items: center; gap: 12px; margin: 0 0 14px; }
input { font: inherit; padding: 8px 12px; border: 1px solid #d9d9d9; border-radius: 6px; }
input:focus { outline: none; border-color: #5280fb; box-shadow: 0 0 0 2px rgba(82, 128, 251, 0.2); }
button { font: inherit; cursor: pointer; padding: 6px 18px; border-radius: 16px;
         border: 1px solid #5280fb; background: #5280fb; color: #fff; }
button:hover { background: #6d95ff; border-color: #6d95ff; }
button:focus-visible { outline: 2px solid #1f2d50; outline-offset: 2px; }
button.secondary { background: #fff; color: #5280fb; }
button.secondary:hover { background: #f0f4ff; }
#enter { margin-left: 108px; }
#signedIn { display: flex; align-items: center; gap: 12px; margin: 0 0 16px; }
#signedIn[hidden] { display: none; }
#classes { list-style: none; padding: 0; margin: 16px 0; }
#classes li { display: flex; align-items: center; gap: 8px; padding: 12px 0; border-top: 1px solid #eef0f5; }
#classes li .title { flex: 1; color: #1f2d50; }
#classes li .when { color: #777; font-size: 13px; }
h2 { margin: 24px 0 8px; font-size: 16px; color: #1f2d50; }
#packages { list-style: none; padding: 0; margin: 0; }
#packages li { display: flex; align-items: center; gap: 8px; padding: 8px 0; }
#packages li .title { flex: 1; color: #1f2d50; }
</style></head>
<body>
<main>
<h1>classdesk</h1>
<p id="signedIn" hidden><span id="who"></span>
  <button id="switchUser" class="secondary" type="button" data-text="switchUser">Change user</button></p>
<form id="login">
  <label><span data-text="login">Log-in</span> <input id="name" name="login" autocomplete="username" required autofocus></label>
  <label><span data-text="password">Password</span> <input id="password" name="password" type="password" autocomplete="current-password" required></label>
  <button id="enter" type="submit" data-text="logIn">Log in</button>
</form>
<p id="message" role="status"></p>
<ul id="classes"></ul>
<button id="workbench" class="secondary" type="button" data-text="workbench" hidden>Workbench</button>
<button id="devicetest" class="secondary" type="button" data-text="deviceTest" hidden>Test devices</button>
<section id="offline" hidden><h2 data-text="offline">Offline courseware</h2>
<ul id="packages"></ul><p id="offlineState" role="status"></p></section>
</main>
<script>
(function () {
  'use strict';
  var token = '';
  var message = document.getElementById('message');
  var list = document.getElementById('classes');
  function adapter() { return window.webAdapter; }
  // The page speaks the client's language ("ch" or "en"), English without a client.
  var texts = {
    en: { login: 'Log-in', password: 'Password', logIn: 'Log in', workbench: 'Workbench',
          enter: 'Enter', details: 'Details', signedIn: 'Signed in as ', switchUser: 'Change user',
          deviceTest: 'Test devices', offline: 'Offline courseware', download: 'Download',
          downloading: 'Downloading ', ready: ' is ready offline.', failed: ' was not downloaded: ' },
    ch: { login: '\u767b\u5f55\u540d', password: '\u5bc6\u7801', logIn: '\u767b\u5f55',
          workbench: '\u5de5\u4f5c\u53f0', enter: '\u8fdb\u5165\u6559\u5ba4',
          details: '\u8be6\u60c5', signedIn: '\u5df2\u767b\u5f55\uff1a',
          switchUser: '\u5207\u6362\u7528\u6237', deviceTest: '\u8bbe\u5907\u68c0\u6d4b',
          offline: '\u79bb\u7ebf\u8bfe\u4ef6', download: '\u4e0b\u8f7d',
          downloading: '\u6b63\u5728\u4e0b\u8f7d ', ready: ' \u5df2\u53ef\u79bb\u7ebf\u4f7f\u7528\u3002',
          failed: ' \u4e0b\u8f7d\u5931\u8d25\uff1a' }
  };
  var language = adapter() && adapter().getCurrentLanguage ? adapter().getCurrentLanguage() : '';
  var text = texts[language] || texts.en;
  document.documentElement.lang = language === 'ch' ? 'zh' : 'en';
  Array.prototype.forEach.call(document.querySelectorAll('[data-text]'), function (element) {
    element.textContent = text[element.getAttribute('data-text')];
  });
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
      when.className = 'when';
      when.textContent = record.startTime;
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = text.enter;
      button.addEventListener('click', function () { enter(record); });
      var details = document.createElement('button');
      details.type = 'button';
      details.className = 'secondary';
      details.textContent = text.details;
      details.addEventListener('click', function () {
        if (adapter()) adapter().showNewView(JSON.stringify({
          url: window.location.origin + '/pages/webview?lessonId=' + encodeURIComponent(record.id),
          title: record.title }));
      });
      item.appendChild(title);
      item.appendChild(when);
      item.appendChild(button);
      item.appendChild(details);
      list.appendChild(item);
    });
    document.getElementById('workbench').hidden = false;
    // The keyboard goes on where the user is: the first class.
    var first = list.querySelector('button');
    if (first) first.focus();
  }
  // Calls the client's page object where it offers the function.
  function client(name) {
    var bridge = adapter();
    if (bridge && typeof bridge[name] === 'function')
      bridge[name].apply(bridge, Array.prototype.slice.call(arguments, 1));
  }
  // The device test on request, and once logged in the client's own offer
  // of it (on the first run, and then once a day).
  document.getElementById('devicetest').addEventListener('click', function () {
    client('showDeviceTestView', '');
  });
  document.getElementById('workbench').addEventListener('click', function () {
    if (adapter()) adapter().showNimboWorkbench(window.location.origin + '/pages/workbench');
  });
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
      // The client looks for an update on its feed, and offers one it finds.
      if (adapter() && adapter().setUpdateInfoForMac) adapter().setUpdateInfoForMac(JSON.stringify({ update: '1' }));
      showSignedIn(answer.data.name);
      return loadClasses();
    }).catch(function (error) { message.textContent = String(error); });
  });
  function loadClasses() {
    loadPackages();
    return call('GET', '/page/classes').then(function (classes) {
      if (classes.status === 'ok') showClasses(classes.data);
      else message.textContent = classes.message;
    });
  }
  // The offline courseware: the server's packages, each downloaded by the
  // client into its offline store, which tells the page how it goes.
  var packages = document.getElementById('packages');
  var offlineState = document.getElementById('offlineState');
  function loadPackages() {
    call('GET', '/page/offline').then(function (answer) {
      packages.textContent = '';
      if (answer.status !== 'ok' || !adapter()) return;
      answer.data.forEach(function (record) {
        var item = document.createElement('li');
        var title = document.createElement('span');
        title.className = 'title';
        title.textContent = record.name;
        var button = document.createElement('button');
        button.type = 'button';
        button.className = 'secondary';
        button.textContent = text.download;
        button.addEventListener('click', function () {
          client('beginDownLoadCourseware', encodeURIComponent(JSON.stringify(record)));
        });
        item.appendChild(title);
        item.appendChild(button);
        packages.appendChild(item);
      });
      document.getElementById('offline').hidden = !answer.data.length;
    }).catch(function (error) { offlineState.textContent = String(error); });
  }
  window.coursewareFileDownLoadBegin = function (name) {
    offlineState.textContent = text.downloading + name;
  };
  window.coursewareFileDownloadProgess = function (name, speed, percent) {
    offlineState.textContent = text.downloading + name + ' ' + percent + '%';
  };
  window.coursewareUnZipfileSuc = function (name) { offlineState.textContent = name + text.ready; };
  window.coursewareFileDownLoadFail = window.coursewareUnZipfileFail = function (name, code, error) {
    offlineState.textContent = name + text.failed + (error || code);
  };
  var form = document.getElementById('login');
  var signedIn = document.getElementById('signedIn');
  // Signed in: the daily device test is offered, and a button for it.
  function showSignedIn(name) {
    document.getElementById('who').textContent = text.signedIn + name;
    signedIn.hidden = false;
    form.hidden = true;
    document.getElementById('devicetest').hidden = false;
    client('showFirstDeviceTest');
  }
  document.getElementById('switchUser').addEventListener('click', function () {
    token = '';
    list.textContent = '';
    document.getElementById('workbench').hidden = true;
    document.getElementById('devicetest').hidden = true;
    document.getElementById('offline').hidden = true;
    signedIn.hidden = true;
    form.hidden = false;
    document.getElementById('name').focus();
  });
  // A sign-in the client remembers goes on to its classes; one the server
  // no longer knows leaves the form for a new one.
  var remembered = adapter() && adapter().getToken ? adapter().getToken() : '';
  if (remembered) {
    token = remembered;
    call('GET', '/page/me').then(function (me) {
      if (me.status !== 'ok') { token = ''; return; }
      showSignedIn(me.data.name);
      return loadClasses();
    }).catch(function () { token = ''; });
  }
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

// The class's chat. The client hands it the user (ENTRY.setConfigInfo) and
// the room (ENTRY.enterRoom); the page then reads the room's messages from
// the server that serves it, history first, asks again every
// second, and answers the client through its page object ("chatobj"). It
// has no input of its own: the client's input bar under it sends through
// CHAT.sendChatMsg. The token the client hands over is only ever sent to the chat server; every
// text of a member is set as text, never as markup.
const char kChatPage[] = R"HTML(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Chat</title><style>%STYLE%
body { margin: 0.5em; }
#messages { list-style: none; padding: 0; }
.sender { font-weight: bold; margin-right: 0.5em; }
.hint { color: #666; font-style: italic; }
</style></head>
<body>
<ul id="messages" aria-live="polite"></ul>
<p id="message" role="status"></p>
<script>
(function () {
  'use strict';
  // The client's scripts name the window "w" in their error handlers.
  window.w = window;
  var list = document.getElementById('messages');
  var status = document.getElementById('message');
  var config = null;
  var room = null;
  var lastId = 0;
  var timer = 0;
  var watching = 0;
  var inFlight = null;
  var reading = null;
  var loggedIn = false;
  var historyRead = false;
  var visible = true;
  var pollAgain = false;
  var pageSize = 200;
  var noticeSerial = 0;
  function client(name) {
    var bridge = window.chatobj;
    if (bridge && typeof bridge[name] === 'function')
      bridge[name].apply(bridge, Array.prototype.slice.call(arguments, 1));
  }
  function authorization() {
    var token = (config && config.user && config.user.token) || '';
    return token.indexOf('Bearer ') === 0 ? token : 'Bearer ' + token;
  }
  function request(method, path, body, signal) {
    var headers = { Authorization: authorization() };
    if (body) headers['Content-Type'] = 'application/json';
    return fetch(config.address + path, {
      method: method,
      headers: headers,
      body: body ? JSON.stringify(body) : undefined,
      signal: signal
    }).then(function (reply) { return reply.json(); }).then(function (answer) {
      if (answer.status !== 'ok') throw new Error(answer.message);
      return answer.data;
    });
  }
  function line(className) {
    var item = document.createElement('li');
    if (className) item.className = className;
    list.appendChild(item);
    return item;
  }
  function span(parent, className, text) {
    var made = document.createElement('span');
    made.className = className;
    made.textContent = text;
    parent.appendChild(made);
  }
  function showMessage(sender, text, id) {
    var item = line('chat');
    if (id) item.setAttribute('data-id', String(id));
    span(item, 'sender', sender);
    span(item, 'text', text);
    item.scrollIntoView(false);
  }
  function hint(text) { span(line('hint'), 'hint', text); }
  // The class's start or end, once: the client of the teacher who starts or
  // ends it says so itself and then hears the server's word of it too.
  var classOperation = '';
  function classHint(type) {
    if (type !== 'start' && type !== 'end') { hint(String(type)); return; }
    if (type === classOperation) return;
    classOperation = type;
    hint(type === 'start' ? 'The class has started.' : 'The class has ended.');
  }
  // With wait, the server answers once the chat has something new (or
  // after a while with nothing); a read under way is waited for instead.
  function readMessages(wait) {
    if (inFlight) {
      if (!wait) pollAgain = true;
      return inFlight;
    }
    var roomId = room.roomid;
    var query = 'chat/messages?room_id=' + encodeURIComponent(roomId) + '&after=' + lastId;
    if (wait) query += '&wait=1&notice=' + noticeSerial;
    var controller = new AbortController();
    var mine = request('GET', query, undefined, controller.signal)
      .then(function (data) {
        if (!room || room.roomid !== roomId) return;
        var fromOthers = 0;
        data.messages.forEach(function (message) {
          if (message.id <= lastId) return;
          lastId = message.id;
          showMessage(message.username, message.text, message.id);
          if (historyRead && message.userid !== config.user.userid) fromOthers += 1;
        });
        if (fromOthers && !visible) client('onRecvUnreadMsg', fromOthers);
        var notice = data.notice || { serial: 0 };
        if (notice.serial > noticeSerial) {
          noticeSerial = notice.serial;
          client('onReciveNotice', String(notice.text));
        }
        if (data.messages.length >= pageSize) pollAgain = true;
        else historyRead = true;
        if (!loggedIn) { loggedIn = true; client('chatloginResponse', 1); }
      }, function (error) {
        if (loggedIn && !controller.signal.aborted) {
          loggedIn = false;
          client('chatloginResponse', 0);
        }
        throw error;
      })
      .finally(function () {
        if (inFlight !== mine) return;
        inFlight = null;
        reading = null;
        if (pollAgain && room) { pollAgain = false; readMessages(); }
      });
    inFlight = mine;
    reading = controller;
    return mine;
  }
  // Reads on as the server answers: nothing runs while the chat is quiet.
  // After a failure it tries again a second later.
  function watch(serial) {
    if (serial !== watching || !room) return;
    readMessages(true).then(function () { watch(serial); }, function () {
      if (serial === watching) timer = setTimeout(function () { watch(serial); }, 1000);
    });
  }
  function stop() {
    watching += 1;
    if (timer) clearTimeout(timer);
    timer = 0;
    if (reading) reading.abort();
    reading = null;
    inFlight = null;
    pollAgain = false;
  }
  window.ENTRY = {
    setConfigInfo: function (text) {
      config = JSON.parse(text);
      // The configuration's address is the in-class channel's; the chat is
      // kept by the server that serves this page.
      config.address = window.location.origin + '/';
    },
    enterRoom: function (text) {
      stop();
      room = JSON.parse(text);
      lastId = 0;
      noticeSerial = 0;
      classOperation = '';
      historyRead = false;
      loggedIn = false;
      list.textContent = '';
      status.textContent = '';
      var serial = watching;
      readMessages().then(function () { watch(serial); }, function (error) {
        status.textContent = String(error && error.message || error);
        client('loginFailed');
      });
    },
    leaveRoom: function () {
      stop();
      room = null;
      loggedIn = false;
      list.textContent = '';
    },
    recordLogToFile: function (level, text) { client('onRecordJsLog', String(level), String(text)); }
  };
  window.CHAT = {
    sendChatMsg: function (text) {
      if (!loggedIn || !room) { window.CHAT.displayCannotSend(); return; }
      request('POST', 'chat/send', { room_id: room.roomid, text: String(text) })
        .then(function () { return readMessages(); })
        .catch(function (error) { status.textContent = String(error && error.message || error); });
    },
    displayCannotSend: function () { status.textContent = 'The chat is offline: the message was not sent.'; },
    sendChatView: function (shown, number) { visible = String(shown) === '1'; },
    isDisplayImage: function () {},
    displayClassOperateFromClient: function (type) { classHint(String(type)); },
    sendNoticeMsg: function (text) {
      var notice = String(text);
      var answer = function (ok) { client('onPublishNoticeResult', notice, ok ? 'true' : 'false'); };
      if (!loggedIn || !room) { answer(false); return; }
      request('POST', 'chat/notice', { room_id: room.roomid, notice: notice }).then(function (data) {
        // The teacher's own page does not hear its notice again.
        noticeSerial = Math.max(noticeSerial, data.serial);
        answer(true);
      }, function () { answer(false); });
    },
    unspeakOperate: function () {},
    requestUnspeakListFromClient: function () {},
    sendpicstart: function () {},
    updateuploadprocess: function () {},
    sendpicfinished: function () {},
    sendGiveMicBroadcast: function (name, given) {
      hint(String(name) + (String(given) === '1' ? ' may speak.' : ' no longer speaks.'));
    }
  };
  window.CHATDIS = {
    initDisplay: function () {},
    disClassStatusHint: function (type) { classHint(type === 'start' ? 'start' : 'end'); },
    addSendMsgDisplayItemWhenSend: function (text) { showMessage(String(window.CHAT.username || ''), String(text)); }
  };
  client('onStartConnect');
})();
</script>
</body></html>
)HTML";

// What every in-class page shares: the address's query, the page objects
// the client injects (absent in a plain browser), the caller's token (the
// one in the address, else the client's), the class's data from the server,
// and elements whose text is always set as text.
const char kCommonScript[] = R"JS(
  var query = new URLSearchParams(window.location.search);
  var message = document.getElementById('message');
  function adapter() { return window.webAdapter; }
  function groupAdapter() { return window.groupWebAdapter; }
  function token() {
    var given = query.get('token');
    if (given) return given;
    return adapter() && adapter().getToken ? (adapter().getToken() || '') : '';
  }
  function load(path) {
    return fetch(path, { headers: { Authorization: 'Bearer ' + token() } })
      .then(function (reply) { return reply.json(); })
      .then(function (answer) {
        if (answer.status !== 'ok') throw new Error(answer.message);
        return answer.data;
      });
  }
  function classData(lessonId) {
    return load('/page/class?lessonId=' + encodeURIComponent(lessonId || '')).then(function (data) {
      document.getElementById('lesson').textContent = data.title;
      return data;
    });
  }
  function element(tag, text, className) {
    var made = document.createElement(tag);
    if (text !== undefined) made.textContent = text;
    if (className) made.className = className;
    return made;
  }
  function button(label, action) {
    var made = element('button', label);
    made.type = 'button';
    made.addEventListener('click', action);
    return made;
  }
  function showError(error) { message.textContent = String(error && error.message || error); }
  // A QR code's text: Base64 of UTF-8 JSON.
  function decodedCode(text) {
    var bytes = Uint8Array.from(atob(text), function (letter) { return letter.charCodeAt(0); });
    return JSON.parse(new TextDecoder().decode(bytes));
  }
)JS";

const char kInClassPage[] = R"HTML(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>%TITLE%</title><style>%STYLE%</style></head>
<body>
<h1>%TITLE%</h1>
<p id="lesson" class="title"></p>
<p id="message" role="status"></p>
%BODY%
<script>
(function () {
  'use strict';
%COMMON%
%SCRIPT%
})();
</script>
</body></html>
)HTML";

// The group ranking: the class's groups, most stars first.
const char kGroupRankBody[] = R"HTML(<ol id="groups"></ol>)HTML";
const char kGroupRankScript[] = R"JS(
  classData(query.get('lessonId')).then(function (data) {
    var list = document.getElementById('groups');
    data.groups.forEach(function (group) {
      var item = element('li');
      item.appendChild(element('span', group.group_name, 'title'));
      item.appendChild(element('span', ' ' + group.stars + ' stars', 'stars'));
      item.appendChild(element('span', ' ' + group.members.map(function (m) { return m.name; }).join(', ')));
      list.appendChild(item);
    });
    if (!data.groups.length) message.textContent = 'No groups in this class.';
  }).catch(showError);
)JS";

// The group manager: the teacher puts a group on the seats or takes it off
// and rewards its members, through the dialog's group functions.
const char kGroupManagerBody[] = R"HTML(<ul id="groups"></ul>)HTML";
const char kGroupManagerScript[] = R"JS(
  function groupRow(group) {
    var item = element('li');
    var state = element('span', '', 'state');
    var seats = button('', function () {
      var bridge = groupAdapter();
      bridge.setCurrentGroupId(group.group_id);
      bridge.updateSeat(group.group_id, bridge.isSeatByGroupId() !== '1');
      show();
    });
    var reward = button('Reward', function () {
      group.members.forEach(function (member) { groupAdapter().reward(member.id, 1, false); });
    });
    function show() {
      var bridge = groupAdapter();
      seats.disabled = reward.disabled = !bridge;
      if (!bridge) return;
      bridge.setCurrentGroupId(group.group_id);
      var onSeats = bridge.isSeatByGroupId() === '1';
      seats.textContent = onSeats ? 'Off the seats' : 'On the seats';
      state.textContent = ' ' + (bridge.emGroupList() || '0') + ' in class ';
    }
    item.appendChild(element('span', group.group_name, 'title'));
    item.appendChild(element('span', ' ' + group.members.map(function (m) { return m.name; }).join(', ')));
    item.appendChild(state);
    item.appendChild(seats);
    item.appendChild(reward);
    show();
    return item;
  }
  classData(query.get('lessonId')).then(function (data) {
    var list = document.getElementById('groups');
    data.groups.forEach(function (group) { list.appendChild(groupRow(group)); });
    if (!data.groups.length) message.textContent = 'No groups in this class.';
  }).catch(showError);
)JS";

// The hands-up area: the class's students, whose microphone and camera the
// teacher opens or closes through the dialog's group functions.
const char kHandsUpBody[] = R"HTML(<ul id="students"></ul>)HTML";
const char kHandsUpScript[] = R"JS(
  function deviceButton(student, muted, toggle, what) {
    var made = button('', function () {
      var bridge = groupAdapter();
      bridge.setCurrentUserId(student.id);
      toggle(bridge, student.id, muted(bridge) === '1');
      show();
    });
    function show() {
      var bridge = groupAdapter();
      made.disabled = !bridge;
      if (!bridge) { made.textContent = what; return; }
      bridge.setCurrentUserId(student.id);
      made.textContent = (muted(bridge) === '1' ? 'Open ' : 'Close ') + what;
    }
    show();
    return made;
  }
  classData(query.get('lessonId')).then(function (data) {
    var list = document.getElementById('students');
    data.students.forEach(function (student) {
      var item = element('li');
      item.appendChild(element('span', student.name, 'title'));
      item.appendChild(deviceButton(student, function (b) { return b.isAudioMuted(); },
        function (b, id, open) { b.mic(id, open); }, 'microphone'));
      item.appendChild(deviceButton(student, function (b) { return b.isVideoMuted(); },
        function (b, id, open) { b.camera(id, open); }, 'camera'));
      list.appendChild(item);
    });
  }).catch(showError);
)JS";

// The student grouping: the client pushes students and groups in, the page
// sends the teacher's actions on a student or a group back. The teacher moves
// students between groups (or into a new one) and saves the grouping: first
// with this server, then through the client to the class.
const char kGroupListBody[] = R"HTML(<div id="groups"></div>
<button id="save" type="button">Save the grouping</button>)HTML";
const char kGroupListScript[] = R"JS(
  var students = {};
  var groups = {};
  // The teacher's moves not saved yet: user id to group id ('0' for none).
  var moved = {};
  function parsed(value) { return typeof value === 'string' ? JSON.parse(value) : (value || {}); }
  function merge(update) {
    var data = parsed(update).data || {};
    (data.students || []).forEach(function (s) { students[String(s.user_id)] = s; });
    (data.group || []).forEach(function (g) { groups[String(g.group_id)] = g; });
    render();
  }
  function call(name) {
    var bridge = groupAdapter();
    var args = Array.prototype.slice.call(arguments, 1);
    return function () { if (bridge) bridge[name].apply(bridge, args); };
  }
  function groupOf(s) {
    var id = String(s.user_id);
    return id in moved ? moved[id] : String(s.group_id || 0);
  }
  function newGroupId() {
    var top = 0;
    Object.keys(groups).forEach(function (id) { top = Math.max(top, Number(id) || 0); });
    return String(top + 1);
  }
  function groupChoice(s) {
    var choice = element('select');
    choice.setAttribute('aria-label', 'Group of ' + s.name);
    [['0', 'No group']].concat(Object.keys(groups).sort().map(function (id) {
      return [id, groups[id].group_name];
    })).concat([['new', 'A new group']]).forEach(function (option) {
      var item = element('option', option[1]);
      item.value = option[0];
      choice.appendChild(item);
    });
    choice.value = groupOf(s);
    choice.addEventListener('change', function () {
      var target = choice.value;
      if (target === 'new') {
        target = newGroupId();
        groups[target] = { group_id: Number(target), group_name: 'Group ' + target, mic: 1,
                           seat_up: 0, total_num: 0, online: 0 };
      }
      moved[String(s.user_id)] = target;
      render();
    });
    return choice;
  }
  function studentRow(s) {
    var id = String(s.user_id);
    var item = element('li');
    item.appendChild(element('span', s.name, 'title'));
    item.appendChild(element('span', ' ' + s.reward + ' stars' + (s.online ? '' : ' (away)')));
    item.appendChild(groupChoice(s));
    item.appendChild(button(s.mic ? 'Mute' : 'Unmute', call('changeMic', id, !s.mic)));
    item.appendChild(button(s.camera ? 'Camera off' : 'Camera on', call('changeCamera', id, !s.camera)));
    item.appendChild(button(s.seat_up ? 'Off stage' : 'On stage', call('seatUp', id, !s.seat_up)));
    item.appendChild(button('Reward', call('rewardToStudent', id, 1)));
    return item;
  }
  function render() {
    var box = document.getElementById('groups');
    box.textContent = '';
    var ids = Object.keys(groups).sort();
    ids.concat(['0']).forEach(function (groupId) {
      var group = groups[groupId];
      var members = Object.keys(students).map(function (k) { return students[k]; })
        .filter(function (s) { return groupOf(s) === groupId; })
        .sort(function (a, b) { return a.order - b.order; });
      if (!group && !members.length) return;
      var section = element('section');
      section.appendChild(element('h2', group ? group.group_name : 'No group'));
      if (group) {
        section.appendChild(button(group.mic ? 'Mute group' : 'Unmute group', call('changeMicForGroup', groupId, !group.mic)));
        section.appendChild(button(group.seat_up ? 'Group off stage' : 'Group on stage', call('seatUpForGroup', groupId, !group.seat_up)));
        section.appendChild(button('Reward group', call('rewardToGroup', groupId, 1)));
      }
      var list = element('ul');
      members.forEach(function (s) { list.appendChild(studentRow(s)); });
      section.appendChild(list);
      box.appendChild(section);
    });
  }
  // The groups that keep a member, in the form the client's group registry reads.
  function grouping() {
    var kept = {};
    Object.keys(students).forEach(function (k) {
      var s = students[k];
      var groupId = groupOf(s);
      if (groupId === '0' || !groups[groupId]) return;
      if (!kept[groupId])
        kept[groupId] = { group_id: groupId, group_name: groups[groupId].group_name,
                          total_num: String(groups[groupId].total_num || 0), group_users: [] };
      kept[groupId].group_users.push({ user_id: String(s.user_id) });
    });
    return { groups: Object.keys(kept).sort().map(function (id) { return kept[id]; }) };
  }
  document.getElementById('save').addEventListener('click', function () {
    var text = JSON.stringify(grouping());
    fetch('/page/groups', {
      method: 'POST',
      headers: { Authorization: 'Bearer ' + token(),
                 'Content-Type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ lessonId: query.get('lessonId') || '', grouping: text })
    }).then(function (reply) { return reply.json(); }).then(function (answer) {
      if (answer.status !== 'ok') throw new Error(answer.message);
      moved = {};
      if (groupAdapter()) { groupAdapter().saveGroup(text); groupAdapter().getStudentList(); }
      message.textContent = 'The grouping is saved.';
    }).catch(showError);
  });
  window.groupList = {
    setStudentList: function (list) { students = {}; groups = {}; moved = {}; merge(list); },
    updateStudentInfo: merge,
    updateGroupInfo: merge
  };
  if (groupAdapter()) groupAdapter().getStudentList();
)JS";

// The large-class member list: the client pushes the online students, their
// hands, mutes and co-host state in (window.stuList); the teacher mutes,
// co-hosts, switches stream talk and searches through the client's page
// object. Names arrive in Base64 of their UTF-8 text.
const char kMemberListBody[]
        = R"HTML(<p><span id="count">0</span> online · class status <span id="status"></span>
 <span id="talk"></span> <span id="limits"></span></p>
<p><button id="muteAll" type="button">Mute everyone</button>
<button id="unmuteAll" type="button">Unmute everyone</button>
<button id="streamTalk" type="button">Stream talk on</button></p>
<form id="search"><input id="keyword" autocomplete="off"> <button type="submit">Search</button></form>
<ul id="found"></ul>
<ul id="members"></ul>)HTML";
const char kMemberListScript[] = R"JS(
  var members = [];
  var allMuted = false;
  var streamTalk = false;
  function parsed(value) { return typeof value === 'string' ? JSON.parse(value) : (value || {}); }
  function nameOf(encoded) {
    try { return decodeURIComponent(escape(window.atob(encoded || ''))); } catch (e) { return ''; }
  }
  function find(uid) {
    for (var i = 0; i < members.length; ++i) if (members[i].uid === uid) return members[i];
    return null;
  }
  function call(name) {
    var args = Array.prototype.slice.call(arguments, 1);
    if (adapter() && adapter()[name]) adapter()[name].apply(adapter(), args);
  }
  function mute(uid, toAll, on) {
    call('setMsgAuth', JSON.stringify({ uid: uid, toAll: toAll ? 'true' : 'false', mute: on ? 'true' : 'false' }));
  }
  function row(member) {
    var item = element('li');
    item.setAttribute('data-uid', member.uid);
    item.appendChild(element('span', member.name, 'title'));
    var state = [];
    if (member.handup) state.push('hand up');
    if (member.talking) state.push('talking');
    if (member.muted === 'true' || member.muted === true) state.push('muted');
    state.push('device ' + member.device);
    item.appendChild(element('span', ' (' + state.join(', ') + ') ', 'state'));
    var muted = member.muted === 'true' || member.muted === true;
    item.appendChild(button(muted ? 'Unmute' : 'Mute', function () { mute(member.uid, false, !muted); }));
    item.appendChild(button(member.talking ? 'End co-host' : 'Co-host', function () {
      call('setAudioAndVideoAuth', JSON.stringify({ uid: member.uid, type: member.talking ? 0 : 3 }));
    }));
    return item;
  }
  function render() {
    var list = document.getElementById('members');
    list.textContent = '';
    members.forEach(function (member) { list.appendChild(row(member)); });
    document.getElementById('count').textContent = String(members.length);
    document.getElementById('talk').textContent = streamTalk ? 'stream talk on' : '';
  }
  function member(data) {
    return { uid: String(data.uid), name: nameOf(data.uname), avatar: data.avatar || '',
             muted: data.muted, device: data.device, talkNum: data.talkNum,
             handup: Number(data.handup) === 1 || data.handup === 'true',
             canTalk: Number(data.canTalk) === 1, talking: Number(data.talking) === 1 };
  }
  window.stuList = {
    setStudentInfoEx: function (text) {
      members = (parsed(text).data || []).map(member);
      render();
    },
    setStudentStatusEx: function (text) {
      var change = parsed(text);
      var data = member(change.data || {});
      var known = find(data.uid);
      if (change.type === 'out') {
        members = members.filter(function (m) { return m.uid !== data.uid; });
      } else if (known) {
        data.talking = known.talking;
        members[members.indexOf(known)] = data;
      } else {
        members.push(data);
      }
      render();
    },
    setMsgAuthResult: function (text) {
      var result = parsed(text);
      if (result.error === 'true') { message.textContent = 'The mute did not succeed.'; return; }
      if (result.toAll === 'true') {
        allMuted = result.mute === 'true';
        members.forEach(function (m) { m.muted = result.mute; });
      } else if (find(String(result.uid))) {
        find(String(result.uid)).muted = result.mute;
      }
      render();
    },
    setAudioAndVedioInfo: function (text) {
      var info = parsed(text);
      members.forEach(function (m) { if (m.uid === String(info.uid)) m.talking = Number(info.type) !== 0; });
      render();
    },
    setStudentHandupStatus: function (text) {
      var info = parsed(text);
      var known = find(String(info.uid));
      if (known) known.handup = info.handup === 'true';
      render();
    },
    setStudentTalkNum: function (text) {
      var info = parsed(text);
      var known = find(String(info.uid));
      if (known) known.talkNum = info.talkNum;
    },
    notifyStreamTalk: function (on) { streamTalk = !!on; render(); },
    updateClassStatus: function (status) {
      document.getElementById('status').textContent = String(status);
    },
    setIsAllowTalk: function (text) {
      document.getElementById('limits').textContent = parsed(text).status === 'true' ? '' : 'talking closed';
    },
    switchMic: function () {},
    setIsAllowChat: function (text) {
      document.getElementById('limits').textContent = parsed(text).status === 'true' ? '' : 'chat closed';
    },
    setSearchReslt: function (encoded) {
      var list = document.getElementById('found');
      list.textContent = '';
      var reply = {};
      try { reply = JSON.parse(decodeURIComponent(encoded)); } catch (e) { return; }
      (reply.data || []).forEach(function (text) {
        var found = {};
        try { found = typeof text === 'string' ? JSON.parse(text) : text; } catch (e) { return; }
        list.appendChild(element('li', String(found.username || found.uid || '')));
      });
    },
    setWebConfirm: function () {}
  };
  document.getElementById('muteAll').addEventListener('click', function () { mute('0', true, true); });
  document.getElementById('unmuteAll').addEventListener('click', function () { mute('0', true, false); });
  document.getElementById('streamTalk').addEventListener('click', function () {
    call('enableStreamTalk', !streamTalk);
  });
  document.getElementById('search').addEventListener('submit', function (event) {
    event.preventDefault();
    call('searchMembers', encodeURIComponent(document.getElementById('keyword').value));
  });
  call('getUserList');
)JS";

// The invitation to a running class: its title and command, copied for
// the students through the client.
const char kShareBody[] = R"HTML(<p>Command <span id="command" class="title"></span></p>
<button id="copy" type="button">Copy the invitation</button>)HTML";
const char kShareScript[] = R"JS(
  var title = query.get('lesson_title') || '';
  var command = query.get('command') || '';
  document.getElementById('lesson').textContent = title;
  document.getElementById('command').textContent = command;
  document.getElementById('copy').addEventListener('click', function () {
    var invitation = (title ? title + ': ' : '') + 'join with the command ' + command;
    if (adapter()) adapter().copyToClipboard(invitation);
    message.textContent = 'Copied.';
  });
)JS";

// The cloud box: the class's documents; choosing one opens it in class.
const char kCloudBoxBody[] = R"HTML(<button id="hide" type="button">Hide</button>
<ul id="documents"></ul>)HTML";
const char kCloudBoxScript[] = R"JS(
  document.getElementById('hide').addEventListener('click', function () {
    if (adapter()) adapter().hideCloudbox();
  });
  classData(query.get('lesson')).then(function (data) {
    var list = document.getElementById('documents');
    data.documents.forEach(function (doc) {
      var item = element('li');
      item.appendChild(button(doc.name, function () {
        if (adapter() && adapter().openOnlineDocument) adapter().openOnlineDocument(doc.url, doc.name);
      }));
      list.appendChild(item);
    });
    if (!data.documents.length) message.textContent = 'No documents for this class.';
  }).catch(showError);
)JS";

// The student ranking beside the floating tool bar: the client keeps the
// rewards and hands them over; the page asks again whenever the client says
// they changed.
const char kStudentRankBody[] = R"HTML(<ol id="students"></ol>)HTML";
const char kStudentRankScript[] = R"JS(
  function ranking() {
    var bridge = adapter();
    if (!bridge || !bridge.getStudentRankDetails) return [];
    try {
      return JSON.parse(bridge.getStudentRankDetails() || '{}').list || [];
    } catch (error) {
      return [];
    }
  }
  function render() {
    var list = document.getElementById('students');
    var students = ranking().sort(function (a, b) { return b.reward - a.reward; });
    list.textContent = '';
    students.forEach(function (student) {
      var item = element('li');
      item.appendChild(element('span', student.uname || student.uid, 'title'));
      item.appendChild(element('span', ' ' + student.reward + ' stars', 'stars'));
      list.appendChild(item);
    });
    message.textContent = students.length ? '' : 'No rewards yet.';
  }
  window.clientAdapter = { rewardChanged: render };
  render();
  classData(query.get('lesson')).catch(showError);
)JS";

// The workbench: the user's classes at a glance.
const char kWorkbenchBody[] = R"HTML(<ul id="classes"></ul>
<button id="close" type="button">Close</button>)HTML";
const char kWorkbenchScript[] = R"JS(
  var states = ['waiting', 'ongoing', 'over', 'expired'];
  document.getElementById('close').addEventListener('click', function () { window.close(); });
  load('/page/classes').then(function (classes) {
    var list = document.getElementById('classes');
    classes.forEach(function (record) {
      var item = element('li');
      item.appendChild(element('span', record.title, 'title'));
      item.appendChild(element('span', ' ' + record.startTime + ' ' + (states[record.status] || '')));
      list.appendChild(item);
    });
  }).catch(showError);
)JS";

// The web view: one class's record.
const char kWebViewBody[] = R"HTML(<dl>
<dt>Teacher</dt><dd id="teacher"></dd>
<dt>Time</dt><dd id="time"></dd>
<dt>Students</dt><dd id="students"></dd>
</dl>
<button id="close" type="button">Close</button>)HTML";
const char kWebViewScript[] = R"JS(
  document.getElementById('close').addEventListener('click', function () { window.close(); });
  // The client puts its language after the address as it is, query or not.
  classData((query.get('lessonId') || '').split('?')[0]).then(function (data) {
    document.getElementById('teacher').textContent = data.teacher_name;
    document.getElementById('time').textContent = data.start_time + ' - ' + data.end_time;
    document.getElementById('students').textContent =
      data.students.map(function (s) { return s.name; }).join(', ');
  }).catch(showError);
)JS";

// The X space's rooms, which the board opens as documents: the stage and
// the rostrum (scenes the class looks at together), and the eye exercises,
// a step every fifteen seconds.
const char kStageRoomBody[] = R"HTML(<div class="scene" style="background:#7a1f2b;color:#fff;
padding:2em;border-radius:8px;text-align:center"><p>The stage</p>
<p>Invite a student on stage from the student's seat: the whole class watches.</p></div>)HTML";
const char kRostrumRoomBody[] = R"HTML(<div class="scene" style="background:#24345c;color:#fff;
padding:2em;border-radius:8px;text-align:center"><p>&#9733; The rostrum &#9733;</p>
<p>Give the best students their stars on the rostrum.</p></div>)HTML";
const char kEyeExercisesBody[] = R"HTML(<p id="step" style="font-size:1.5em"></p>
<p id="left"></p>)HTML";
const char kEyeExercisesScript[] = R"JS(
  var steps = ['Close your eyes and breathe slowly.', 'Look far away, out of the window.',
               'Roll your eyes slowly, left to right.', 'Press lightly around your eyes.',
               'Open your eyes: well done!'];
  var at = 0;
  var seconds = 15;
  function show() {
    document.getElementById('step').textContent = steps[at];
    document.getElementById('left').textContent = at < steps.length - 1 ? seconds + ' s' : '';
  }
  show();
  var timer = setInterval(function () {
    if (--seconds > 0) { show(); return; }
    seconds = 15;
    if (++at >= steps.length - 1) clearInterval(timer);
    show();
  }, 1000);
)JS";

// The help the header bar's help button opens: what the room's parts do,
// and what to try when something does not work.
const char kHelpBody[] = R"HTML(<h2>In the class room</h2>
<ul>
<li>The header bar: the class's title and time, the network's state, the sound volume,
the device check (camera, microphone, speaker), this help, and leaving the class.</li>
<li>The seats show each member's picture; a seat's bar mutes its microphone or camera.</li>
<li>The teacher's tool case holds the class's tools: documents, the whiteboard's tools,
the roll call, the red packets, exercises, the timer and more.</li>
<li>The chat and the member list are in the side panel of a large class.</li>
</ul>
<h2>When something does not work</h2>
<ul>
<li>No picture or no sound: open the device check and choose another camera, microphone
or speaker.</li>
<li>A picture that stays black or stops: switch the line in the header bar, or leave the
class and enter it again.</li>
<li>A phone cannot open the QR code's page unless the class server serves it on this
machine's address in the local network.</li>
</ul>)HTML";

// The slide sorter: a tile per page of the open courseware, the current
// one marked; a tile picked turns the courseware to its page (the client
// marks the page it turns to through window.changPreviewPage). The sorter
// lies over the board and its page bar: its own "Close" hides it.
const char kSlideSorterBody[] = R"HTML(<div id="slides"></div><p id="actions"></p>)HTML";
const char kSlideSorterScript[] = R"JS(
  var slides = document.getElementById('slides');
  var count = Math.min(Math.max(parseInt(query.get('slidesCount'), 10) || 0, 0), 1000);
  var tiles = [];
  function mark(page) {
    tiles.forEach(function (tile, index) { tile.className = index + 1 === page ? 'current' : ''; });
  }
  for (var page = 1; page <= count; ++page) {
    (function (number) {
      var tile = button(String(number), function () {
        mark(number);
        if (adapter() && adapter().notifyPageChanged) adapter().notifyPageChanged(number);
      });
      tiles.push(tile);
      slides.appendChild(tile);
    })(page);
  }
  if (!count) message.textContent = 'The courseware has no pages.';
  mark(parseInt(query.get('currentPage'), 10) || 1);
  window.changPreviewPage = function (page) { mark(Number(page)); };
  document.getElementById('actions').appendChild(button('Close', function () {
    if (adapter() && adapter().closeWindow) adapter().closeWindow();
  }));
)JS";

struct InClassPage
{
    const char *path;
    // Also under "/en", where the client adds its language.
    bool localised;
    const char *title;
    const char *body;
    const char *script;
};

// At the paths the client builds from its configured addresses.
const InClassPage kInClassPages[] = {
        {"/onlinetest/teacher", false, "Online test", kTeacherTestBody, kTeacherTestScript},
        {"/onlinetest/answer", false, "Online test", kStudentTestBody, kStudentTestScript},
        {"/interaction/view/redPacket.html",
         false,
         "Red packet",
         kTeacherRedPacketBody,
         kTeacherRedPacketScript},
        {"/interaction/view/interaction.html",
         false,
         "Red packet",
         kStudentRedPacketBody,
         kStudentRedPacketScript},
        {"/embedded/grouprank", true, "Group ranking", kGroupRankBody, kGroupRankScript},
        {"/embedded/group", false, "Group manager", kGroupManagerBody, kGroupManagerScript},
        {"/embedded/handupArea", false, "Hands up", kHandsUpBody, kHandsUpScript},
        {"/group/list", true, "Student groups", kGroupListBody, kGroupListScript},
        {"/pages/memberlist", false, "Students", kMemberListBody, kMemberListScript},
        {"/speedClass/share", false, "Invite students", kShareBody, kShareScript},
        {"/speedClass/share-web", false, "Invite students", kShareBody, kShareScript},
        {"/cloudbox", false, "Cloud box", kCloudBoxBody, kCloudBoxScript},
        {"/embedded/studentrank", false, "Student ranking", kStudentRankBody, kStudentRankScript},
        {"/pages/workbench", false, "Workbench", kWorkbenchBody, kWorkbenchScript},
        {"/pages/webview", false, "Class", kWebViewBody, kWebViewScript},
        {"/exercises/teacher", false, "Exercise", kTeacherExerciseBody, kTeacherExerciseScript},
        {"/exercises/student", false, "Exercise", kStudentExerciseBody, kStudentExerciseScript},
        {"/pages/slidesorter", false, "Slides", kSlideSorterBody, kSlideSorterScript},
        {"/pages/help", false, "Help", kHelpBody, ""},
        {"/xspace/stage", false, "Stage room", kStageRoomBody, ""},
        {"/xspace/rostrum", false, "Rostrum room", kRostrumRoomBody, ""},
        {"/xspace/eyeexercises", false, "Eye exercises", kEyeExercisesBody, kEyeExercisesScript},
        {"/pages/rollcall", false, "Roll call", kRollCallBody, kRollCallScript},
        {"/pages/signin", false, "Sign-in", kSignInBody, kSignInScript},
        {"/pages/qrcode", false, "Photo from a phone", kQrCodeBody, kQrCodeScript},
        {"/pages/phoneupload", false, "Photo from a phone", kPhoneUploadBody, kPhoneUploadScript},
        {"/redpacket/view/krfRedPacket.html",
         false,
         "Red packet game",
         kTeacherGameBody,
         kTeacherGameScript},
        {"/redpacket/view/krfInteraction.html",
         false,
         "Red packet game",
         kStudentGameBody,
         kStudentGameScript},
};

QByteArray filled(const char *page, const char *title)
{
    QByteArray text(page);
    text.replace("%STYLE%", kStyle);
    text.replace("%TITLE%", title);
    return text;
}

QByteArray inClassPage(const InClassPage &page)
{
    QByteArray text = filled(kInClassPage, page.title);
    text.replace("%BODY%", page.body);
    text.replace("%COMMON%", kCommonScript);
    text.replace("%SCRIPT%", page.script);
    text.replace("%EXERCISE%", kExerciseCommonScript);
    text.replace("%GAME%", kGameCommonScript);
    return text;
}

} // namespace

namespace ClassPages {

QByteArray page(const QString &path)
{
    if (path == QLatin1String("/") || path == QLatin1String("/pages/start")
        || path == QLatin1String("/pages/bridge"))
        return filled(kStartPage, "");
    if (path == QLatin1String("/pages/chat"))
        return filled(kChatPage, "");
    const bool english = path.startsWith(QLatin1String("/en/"));
    const QString unlocalised = english ? path.mid(3) : path;
    for (const InClassPage &inClass : kInClassPages) {
        if (unlocalised == QLatin1String(inClass.path) && (!english || inClass.localised))
            return inClassPage(inClass);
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
