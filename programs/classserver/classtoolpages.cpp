#include "classtoolpages.h"

namespace ClassToolPages {

// The online test and the red packets, speaking the online-test bridge
// (window.webAdapter). The teacher puts a choice question to the class and
// sees the answers come in; a student answers it.
const char kTeacherTestBody[] = R"HTML(
<label>Question <input id="question" maxlength="500" value="Which is right?"></label>
<label>Right answer <select id="right"><option>A</option><option>B</option><option>C</option>
<option>D</option></select></label>
<p id="actions"></p><ol id="answers"></ol>
)HTML";
const char kTeacherTestScript[] = R"JS(
  var testId = -1;
  var answers = document.getElementById('answers');
  // Called by the client: the test's id and what happened.
  window.onOnlineTest = function (id, content) {
    testId = id;
    if (content && content.qoption !== undefined) {
      var answer = {};
      try { answer = JSON.parse(String(content.qoption).replace(/'/g, '"')); } catch (e) {}
      answers.appendChild(element('li', (answer.name || answer.userid || '?') + ': ' +
                                        (answer.choice || '') + (answer.result ? ' (right)' : '')));
    } else if (content && content.notify === 'started') {
      message.textContent = id > 0 ? 'The test is out.' : '';
    }
  };
  window.onOnlineTestStopped = function () { message.textContent = 'The test was closed.'; };
  var actions = document.getElementById('actions');
  actions.appendChild(button('Start', function () {
    answers.textContent = '';
    adapter().RegisterStopTestCallback('onOnlineTestStopped');
    adapter().startOnlineTest(JSON.stringify({
      tid: 'q' + Date.now(), type: 'single', interactionId: 0,
      question: document.getElementById('question').value,
      rightAnswer: [document.getElementById('right').value] }), 'onOnlineTest');
  }));
  actions.appendChild(button('Stop', function () {
    if (testId > 0) adapter().stopOnlineTest(testId);
    message.textContent = 'The test has ended.';
  }));
  actions.appendChild(button('Close', function () { adapter().closeWindow(); }));
)JS";

const char kStudentTestBody[] = R"HTML(
<p id="question" class="title">Waiting for the question.</p>
<p id="choices"></p>
)HTML";
const char kStudentTestScript[] = R"JS(
  var choices = document.getElementById('choices');
  function args(message) { return (message && message.body && message.body.args) || {}; }
  // Called by the client's window when the teacher starts and stops.
  window.globalStartTest = function (started) {
    var test = args(started);
    document.getElementById('question').textContent = String(test.question || 'Choose one.');
    choices.textContent = '';
    var right = (test.rightAnswer || []).map(String);
    ['A', 'B', 'C', 'D'].forEach(function (choice) {
      choices.appendChild(button(choice, function () {
        var correct = right.indexOf(choice) >= 0;
        // The answer's own form: single-quoted, read back by the teacher.
        adapter().reportOnlineTest("{'result':" + correct + ",'userid':'" +
            String(query.get('uid') || '').replace(/[^0-9A-Za-z_-]/g, '') + "','score':'" +
            (correct ? 1 : 0) + "','choice':'" + choice + "'}");
        choices.textContent = '';
        message.textContent = 'Answered ' + choice + '.';
      }));
    });
  };
  window.globalStopTest = function () {
    choices.textContent = '';
    message.textContent = 'The test has ended.';
  };
)JS";

// The teacher hands a red packet of diamonds out and hears who opened what.
const char kTeacherRedPacketBody[] = R"HTML(
<label>Diamonds <input id="total" type="number" min="1" max="1000" value="10"></label>
<label>Split <select id="split"><option value="avg">Evenly</option>
<option value="random">At random</option></select></label>
<p id="actions"></p><ol id="opened"></ol>
)HTML";
const char kTeacherRedPacketScript[] = R"JS(
  var opened = document.getElementById('opened');
  window.onRedPacketReport = function (report) {
    opened.appendChild(element('li', String(report.userName) + ': ' + String(report.score)));
  };
  window.onRedPacketStopped = function () { message.textContent = 'The red packet is closed.'; };
  var actions = document.getElementById('actions');
  actions.appendChild(button('Hand out', function () {
    opened.textContent = '';
    adapter().RegisterRPReportCallback('onRedPacketReport');
    adapter().RegisterRpStopCallback('onRedPacketStopped');
    adapter().StartNormalRedPacket(JSON.stringify({
      packetType: document.getElementById('split').value,
      totalScore: Number(document.getElementById('total').value) || 0, bgName: 'Well done!' }));
    message.textContent = 'Handed out.';
  }));
  actions.appendChild(button('Close', function () {
    adapter().StopNormalRedPacket('{}');
    adapter().closeWindow();
  }));
)JS";

// A student's red packet: shown when the teacher hands one out, opened once.
const char kStudentRedPacketBody[] = R"HTML(<p id="packet"></p>)HTML";
const char kStudentRedPacketScript[] = R"JS(
  var packet = document.getElementById('packet');
  window.interaction = {
    startInteraction: function (given) {
      packet.textContent = '';
      packet.appendChild(element('span', String(given.specialTitle || '') + ' '));
      packet.appendChild(button('Open my red packet', function () {
        adapter().SnatchRedPacket(JSON.stringify({
          interactionId: given.interactionId, diamondNum: given.diamondNum, type: given.type,
          mode: given.mode, studentAvatarUrl: given.studentAvatarUrl }));
        packet.textContent = given.diamondNum + ' diamonds!';
      }));
    },
    stopInteraction: function () { packet.textContent = ''; }
  };
  var ready = setInterval(function () {
    if (!adapter() || !adapter().InteractionReady) return;
    clearInterval(ready);
    adapter().InteractionReady();
  }, 100);
)JS";

// What both pages of the red-packet game share: the client's page object,
// its callbacks on a copy of the frozen bridge object, and the game's calls
// to the server, which tells the class.
const char kGameCommonScript[] = R"JS(
  var sdk = function () { return window.NBRDocJSSDK; };
  var callbacks = window.webAdapter = Object.assign({}, window.webAdapter);
  callbacks.connect = function (on) { if (!on) message.textContent = 'The class connection is lost.'; };
  callbacks.StopRedPacket = function () { over(); };
  function asked(name) {
    try { return JSON.parse((sdk() && sdk()[name] && sdk()[name]()) || '{}'); }
    catch (error) { showError(error); return {}; }
  }
  function post(path, fields, bearer) {
    return fetch(path, { method: 'POST', body: new URLSearchParams(fields),
                         headers: { Authorization: 'Bearer ' + bearer } })
      .then(function (reply) { return reply.json(); })
      .then(function (answer) {
        if (answer.status !== 'ok') throw new Error(answer.message);
        return answer.data;
      });
  }
  function over() { message.textContent = 'The red packet game is over.'; }
)JS";

// The teacher's game: diamonds shared out among the online students, who
// opened what, and the game ended; the window shows it again while it runs.
const char kTeacherGameBody[] = R"HTML(
<label>Diamonds <input id="diamonds" type="number" min="1" max="1000" value="10"></label>
<label>Split <select id="split"><option value="avg">Evenly</option>
<option value="random">At random</option></select></label>
<p id="actions"></p><ol id="opened"></ol>
)HTML";
const char kTeacherGameScript[] = R"JS(%GAME%
  var info = asked('getClassInfo');
  var interactionId = Number(info.interactionId) || 0;
  var opened = document.getElementById('opened');
  var actions = document.getElementById('actions');
  if (query.get('step') === '2')
    message.textContent = 'A game is under way (' + (Number(query.get('time')) || 0) + ' s).';
  callbacks.SendStudentScore = function (award) {
    opened.appendChild(element('li', String(award.studentName) + ': ' + String(award.score)));
  };
  actions.appendChild(button('Hand out', function () {
    opened.textContent = '';
    post('/redpacket/start', {
      lessonId: String(info.lessonId || ''), diamonds: document.getElementById('diamonds').value,
      split: document.getElementById('split').value, students: (info.studentList || []).join(',')
    }, info.token || '').then(function (game) {
      interactionId = game.interactionId;
      message.textContent = 'Handed out to ' + (info.studentList || []).length + ' students.';
    }).catch(showError);
  }));
  actions.appendChild(button('Finish', function () {
    if (!interactionId) return;
    post('/redpacket/stop', { lessonId: String(info.lessonId || ''), interactionId: interactionId },
         info.token || '').then(over).catch(showError);
    interactionId = 0;
  }));
  actions.appendChild(button('Close', function () { sdk().CloseWindow(); }));
)JS";

// A student's packet: the share the teacher's start gave, opened once.
const char kStudentGameBody[] = R"HTML(<p id="packet" class="title"></p><p id="actions"></p>)HTML";
const char kStudentGameScript[] = R"JS(%GAME%
  var game = asked('StartRedPacket');
  var packet = document.getElementById('packet');
  var actions = document.getElementById('actions');
  if (!Number(game.interactionId)) {
    message.textContent = 'No red packet now.';
  } else {
    packet.textContent = 'A red packet from your teacher!';
    var open = button('Open my red packet', function () {
      open.disabled = true;
      post('/redpacket/open', { lessonId: String(game.lessonId || ''),
                                interactionId: game.interactionId }, token())
        .then(function (share) { packet.textContent = share.score + ' diamonds!'; })
        .catch(showError);
    });
    actions.appendChild(open);
  }
  actions.appendChild(button('Close', function () { sdk().CloseWindow(); }));
)JS";

// The exercise pages of the exercise window, speaking its page object. The
// object the client gives is frozen: each page works on its own copy, which
// also carries the functions the client calls back (go back, photo result,
// log echo, time left). The client's echoes of what it was asked are the
// page's log for whoever debugs it (window.echoes), never shown to the user.
const char kExerciseCommonScript[] = R"JS(
  var bridge = window.webAdapter = Object.assign({}, window.webAdapter || {});
  var echoes = window.echoes = [];
  var photo = document.getElementById('photo');
  bridge.notifyJslog = function (text) { echoes.push(String(text)); };
  bridge.photoUploadcallback = function (name, url, width, height) {
    photo.textContent = url ? name + ' ' + width + ' x ' + height + ': ' + url
                            : 'No picture came back.';
  };
  bridge.doGoBack = function () { message.textContent = ''; };
  function exercise() {
    try { return JSON.parse(bridge.getStartMsg ? bridge.getStartMsg() || '{}' : '{}'); }
    catch (error) { return {}; }
  }
  function lessonId() {
    return query.get('lessonId') || (bridge.getCurrentLessonId ? bridge.getCurrentLessonId() || '' : '');
  }
)JS";

// The teacher hands a question out, explains it, stops the answering and
// ends it; the answer time counts down on the page.
const char kTeacherExerciseBody[] = R"HTML(
<label>Question <input id="question" maxlength="500"></label>
<label>Answer time (s) <input id="seconds" type="number" min="10" max="3600" value="60"></label>
<p id="actions"></p><p id="remaining"></p><p id="photo"></p>
<h2>Answers</h2><ol id="answers" aria-live="polite"></ol>
)HTML";
const char kTeacherExerciseScript[] = R"JS(%EXERCISE%
  var current = null;
  var endsAt = 0;
  function secondsLeft() { return Math.max(0, Math.round((endsAt - Date.now()) / 1000)); }
  bridge.getRemainingTime = secondsLeft;
  // The students' answers to the exercise out, as the server keeps them.
  var answerList = document.getElementById('answers');
  function showAnswers() {
    if (!current) return;
    load('/exercises/answers?lessonId=' + encodeURIComponent(lessonId())
         + '&exerciseId=' + encodeURIComponent(current.exerciseId)).then(function (data) {
      answerList.textContent = '';
      data.answers.forEach(function (given) {
        answerList.appendChild(element('li', (given.user_name || given.user_id) + ': ' + given.answer));
      });
    }, function (error) { message.textContent = error.message; });
  }
  setInterval(function () {
    document.getElementById('remaining').textContent = current ? secondsLeft() + ' s left' : '';
    showAnswers();
  }, 1000);
  function step(name, send) {
    return button(name, function () {
      if (!current && name !== 'Hand out') { message.textContent = 'No exercise is out.'; return; }
      send();
      bridge.currentStep(name);
    });
  }
  var actions = document.getElementById('actions');
  actions.appendChild(step('Hand out', function () {
    var seconds = Number(document.getElementById('seconds').value) || 60;
    current = { exerciseId: Date.now(), question: document.getElementById('question').value,
                remainingTime: seconds };
    answerList.textContent = '';
    endsAt = Date.now() + seconds * 1000;
    bridge.exerciseStart(JSON.stringify(current), false);
    bridge.notifyRemainTime(seconds);
  }));
  actions.appendChild(step('Stop answering', function () {
    endsAt = 0;
    bridge.exerciseAnswerEnd(JSON.stringify(current));
  }));
  actions.appendChild(step('Explain', function () { bridge.exerciseTeaching(JSON.stringify(current)); }));
  actions.appendChild(step('End', function () { bridge.exerciseEnd(); current = null; }));
  actions.appendChild(button('Snapshot of the board', function () { bridge.screenShot(); }));
  bridge.showMinBtn(true);
)JS";

// The student reads the question handed out and answers it, typed or as a
// photo from a phone.
const char kStudentExerciseBody[] = R"HTML(
<p id="question" class="title"></p>
<label>My answer <textarea id="answer" maxlength="2000"></textarea></label>
<p id="actions"></p><p id="photo"></p>
)HTML";
const char kStudentExerciseScript[] = R"JS(%EXERCISE%
  bridge.getRemainingTime = function () { return Number(exercise().remainingTime) || 0; };
  // The small window over the bottom of the whiteboard (miniWindow=true) is
  // one line high: the question and the two ways on, to the answer in the
  // normal window or to a photo answer.
  if (query.get('miniWindow') === 'true') {
    document.body.textContent = '';
    document.body.className = 'mini';
    document.body.appendChild(element('span', exercise().question || 'An exercise is out.', 'title'));
    document.body.appendChild(button('Answer', function () { bridge.showResult(); }));
    document.body.appendChild(button('Answer with a photo', function () { bridge.photoUpload(); }));
    return;
  }
  document.getElementById('question').textContent = exercise().question || 'No exercise is out.';
  // The answer time runs on the student's side as well: a window closed
  // before it ends asks first.
  var seconds = Number(exercise().remainingTime) || 0;
  if (seconds > 0 && bridge.notifyRemainTime) bridge.notifyRemainTime(seconds);
  var actions = document.getElementById('actions');
  actions.appendChild(button('Photo from my phone', function () { bridge.showQRcode(); }));
  // The answer goes to the server, which keeps it for the teacher; the
  // toast says whether it was kept.
  actions.appendChild(button('Submit', function () {
    var answered = document.getElementById('answer').value.trim() || photo.textContent;
    var id = exercise().exerciseId;
    if (!answered || id === undefined) { bridge.showStudentSubmitFailToast(); return; }
    fetch('/exercises/answer', {
      method: 'POST',
      headers: { Authorization: 'Bearer ' + token(),
                 'Content-Type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ lessonId: lessonId(), exerciseId: String(id), answer: answered })
    }).then(function (reply) { return reply.json(); }).then(function (answer) {
      if (answer.status !== 'ok') throw new Error(answer.message);
      bridge.showStudentSubmitOKToast();
    }).catch(function (error) {
      message.textContent = error.message;
      bridge.showStudentSubmitFailToast();
    });
  }));
  bridge.showMinBtn(false);
)JS";

// The roll call: on the teacher's page ("#testTeacher") a pick at random
// among the students the client offers, never the last one picked twice
// running when another can be; the pick goes to the client, which tells
// the class. The students' page shows whom the teacher picked.
const char kRollCallBody[] = R"HTML(<p id="picked" class="title"></p><p id="actions"></p>)HTML";
const char kRollCallScript[] = R"JS(
  var sdk = function () { return window.NBRDocJSSDK; };
  var picked = document.getElementById('picked');
  var actions = document.getElementById('actions');
  // The client's page object is frozen: its callbacks go on a copy.
  var callbacks = window.webAdapter = Object.assign({}, window.webAdapter);
  callbacks.connect = function (on) { if (!on) message.textContent = 'The class connection is lost.'; };
  callbacks.updateStudentStatus = function () {};
  if (window.location.hash.indexOf('#testTeacher') === 0) {
    var info = {};
    try { info = JSON.parse(sdk().getClassInfo() || '{}'); } catch (error) { showError(error); }
    var last = String(info.LastCheckedId || '');
    var students = (info.studentList || []).filter(function (student) {
      return student.supportRollCall !== false;
    });
    if (!students.length) message.textContent = 'No student can be picked now.';
    actions.appendChild(button('Pick a student', function () {
      if (!students.length) return;
      var choices = students.length > 1 ? students.filter(function (student) {
        return String(student.studentId) !== last;
      }) : students;
      var chosen = choices[Math.floor(Math.random() * choices.length)];
      last = String(chosen.studentId);
      picked.textContent = String(chosen.name);
      sdk().RandomRollCallStudent(last);
    }));
    actions.appendChild(button('Done', function () { sdk().RandomRollCallEnd(); }));
    actions.appendChild(button('Close', function () { sdk().CloseWindow(); }));
  } else {
    callbacks.RandomRollCallStudent = function (id, list, me) {
      var chosen = (list || []).filter(function (student) {
        return String(student.studentId) === String(id);
      })[0];
      picked.textContent = String(id) === String(me) ? 'You are picked!'
                                                     : String(chosen ? chosen.name : '');
    };
  }
  if (sdk() && sdk().PageLoaded) sdk().PageLoaded();
)JS";

// The teacher's sign-in: the key and length the client hands the page,
// then the sign-in started and finished through the client; from the start
// on, the page reads who signed in and who has not.
const char kSignInBody[] = R"HTML(
<label>Seconds <input id="duration" type="number" min="5" max="600"></label>
<p id="actions"></p><p id="left" class="title"></p>
<p id="signedIn"></p><p id="notSignedIn"></p>
)HTML";
const char kSignInScript[] = R"JS(
  var params = {};
  try { params = JSON.parse(adapter().getRollcallParams() || '{}'); } catch (error) { showError(error); }
  var duration = document.getElementById('duration');
  var left = document.getElementById('left');
  var actions = document.getElementById('actions');
  var countdown = 0;
  var reading = 0;
  duration.value = Math.max(parseInt(params.duration, 10) || 10, 5);
  function readResults() {
    var asked = new URLSearchParams({ lesson_id: params.lesson_id || '', key: params.key || '' });
    fetch('/roll/signed?' + asked, { headers: { Authorization: 'Bearer ' + (params.token || '') } })
      .then(function (reply) { return reply.json(); })
      .then(function (answer) {
        if (answer.status !== 'ok') throw new Error(answer.message);
        document.getElementById('signedIn').textContent =
            'Signed in: ' + (answer.data.signedIn.join(', ') || 'nobody yet');
        document.getElementById('notSignedIn').textContent = answer.data.notSignedIn.length
            ? 'Not signed in: ' + answer.data.notSignedIn.join(', ') : '';
      })
      .catch(showError);
  }
  if (!params.key) message.textContent = 'The sign-in has no key yet: close and open it again.';
  function finish() {
    clearInterval(countdown);
    countdown = 0;
    left.textContent = '';
    adapter().startSignOut();
    message.textContent = 'The sign-in is finished.';
  }
  actions.appendChild(button('Start the sign-in', function () {
    if (!params.key || countdown) return;
    var seconds = Math.min(Math.max(parseInt(duration.value, 10) || 10, 5), 600);
    adapter().startSignIn(seconds);
    message.textContent = 'The students are signing in.';
    readResults();
    if (!reading) reading = setInterval(readResults, 1000);
    left.textContent = seconds + ' s';
    countdown = setInterval(function () {
      seconds -= 1;
      left.textContent = seconds + ' s';
      if (seconds <= 0) finish();
    }, 1000);
  }));
  actions.appendChild(button('Finish', function () { if (countdown) finish(); }));
  actions.appendChild(button('Close', function () { adapter().closeSignIn(); }));
)JS";

// The QR code a phone follows to upload a picture: the code the client
// gives (who and which class, with the user's token) asks the server for
// the link, which names the server's address for phones when it has one
// and carries a token good for the phone upload alone.
const char kQrCodeBody[] = R"HTML(<div id="shown" hidden>
<p><img id="code" alt="QR code" width="240" height="240"></p>
<p>Scan it with your phone, or open <span id="link"></span></p></div>)HTML";
const char kQrCodeScript[] = R"JS(
  var code = adapter() && adapter().requestCodeInfo ? adapter().requestCodeInfo() : '';
  if (!code) {
    message.textContent = 'No class to upload to.';
  } else {
    var info = decodedCode(code);
    fetch('/qrcode/link', { method: 'POST', headers: { Authorization: 'Bearer ' + (info.token || '') },
                            body: new URLSearchParams({ lesson_id: String(info.lessonid),
                                                        provider: String(info.provider) }) })
      .then(function (reply) { return reply.json(); })
      .then(function (answer) {
        if (answer.status !== 'ok') throw new Error(answer.message);
        document.getElementById('shown').hidden = false;
        document.getElementById('link').textContent = answer.data.link;
        return fetch('/qrcode.svg', { method: 'POST', body: answer.data.link });
      })
      .then(function (reply) {
        if (!reply.ok) throw new Error('The QR code cannot be made.');
        return reply.blob();
      })
      .then(function (picture) {
        document.getElementById('code').src = URL.createObjectURL(picture);
      })
      .catch(showError);
  }
)JS";

// The phone's side: a picture picked, kept by the server, and the class
// told, so that the client of the user who showed the code takes it.
const char kPhoneUploadBody[] = R"HTML(<p><input id="picture" type="file" accept="image/*"></p>
<p><button id="send" type="button">Send the picture</button></p>)HTML";
const char kPhoneUploadScript[] = R"JS(
  function codeInfo() { return decodedCode(decodeURIComponent(window.location.hash.slice(1))); }
  function post(path, body, info) {
    return fetch(path, { method: 'POST', body: body,
                         headers: { Authorization: 'Bearer ' + (info.token || '') } })
      .then(function (reply) { return reply.json(); })
      .then(function (answer) {
        if (answer.status !== 'ok') throw new Error(answer.message);
        return answer.data;
      });
  }
  document.getElementById('send').addEventListener('click', function () {
    var picture = document.getElementById('picture').files[0];
    if (!picture) { message.textContent = 'Pick a picture first.'; return; }
    var info;
    try { info = codeInfo(); } catch (error) { message.textContent = 'This link is not whole.'; return; }
    var form = new FormData();
    form.append('lesson_id', String(info.lessonid));
    form.append('image', picture, picture.name);
    message.textContent = 'Sending...';
    post('/file/upload', form, info).then(function (kept) {
      return post('/qrcode/uploaded', new URLSearchParams({
        lesson_id: String(info.lessonid), provider: String(info.provider), url: kept.oss }), info);
    }).then(function () { message.textContent = 'Sent: the picture is in the class.'; })
      .catch(showError);
  });
)JS";

} // namespace ClassToolPages
