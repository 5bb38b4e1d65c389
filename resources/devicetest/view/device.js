// The device-test page: walks the user through camera, microphone, speaker
// and the machine's facts with the client's "webAdapter" bridge, and hears
// the client through window.deviceEM.
(function () {
  'use strict';

  var TEXTS = {
    en: {
      title: 'Device test', video: 'Camera', microphone: 'Microphone', speaker: 'Speaker',
      system: 'System', camera: 'Camera', speakNow: 'Say something: the bar should move.',
      play: 'Play sound', stop: 'Stop', volume: 'Volume', cpu: 'Processor', memory: 'Memory',
      version: 'Client version', fault: 'Not working', works: 'Works', finish: 'Finish',
      noDevice: 'No device found', unsupported: ' (below the requirement)'
    },
    ch: {
      title: '设备检测', video: '摄像头', microphone: '麦克风', speaker: '扬声器',
      system: '系统', camera: '摄像头', speakNow: '请说话，音量条应有变化。',
      play: '播放声音', stop: '停止', volume: '音量', cpu: '处理器', memory: '内存',
      version: '客户端版本', fault: '不可用', works: '可以使用', finish: '完成',
      noDevice: '未检测到设备', unsupported: '（低于要求）'
    }
  };
  var STEPS = ['video', 'microphone', 'speaker', 'system'];

  var query = new URLSearchParams(window.location.search);
  var texts = TEXTS[query.get('lang') === 'en' ? 'en' : 'ch'];
  var data = {};
  try { data = JSON.parse(query.get('data') || '{}'); } catch (e) { data = {}; }
  var bridge = window.webAdapter || {};
  var results = {};
  var current = -1;
  var playing = false;

  function $(id) { return document.getElementById(id); }
  function call(name) {
    if (typeof bridge[name] !== 'function') return null;
    return bridge[name].apply(bridge, Array.prototype.slice.call(arguments, 1));
  }
  function log(text) { call('NotifyAppLog', String(text)); }

  // One beacon per result, to the report host the client named.
  function report(item, ok) {
    if (!data.url) return;
    var params = new URLSearchParams({ item: item, ok: ok ? 1 : 0 });
    Object.keys(data).forEach(function (key) { if (key !== 'url') params.set(key, data[key]); });
    new Image().src = data.url + 'critical.gif?' + params.toString();
  }

  function fillList(select, json) {
    var list = {};
    try { list = JSON.parse(json || '{}'); } catch (e) { log('bad device list'); }
    select.innerHTML = '';
    (list.devicelist || []).forEach(function (device) {
      var option = document.createElement('option');
      option.value = device.value;
      option.textContent = device.label;
      select.appendChild(option);
    });
    if (!select.options.length) {
      var none = document.createElement('option');
      none.textContent = texts.noDevice;
      none.disabled = true;
      select.appendChild(none);
    }
    select.value = list.currentkey || '';
  }

  function show(index) {
    current = index;
    var step = STEPS[index];
    STEPS.forEach(function (name) {
      $(name).classList.toggle('current', name === step);
      document.querySelector('[data-step="' + name + '"]').classList.toggle('current', name === step);
    });
    $('works').textContent = index === STEPS.length - 1 ? texts.finish : texts.works;
    $('fault').style.visibility = index === STEPS.length - 1 ? 'hidden' : 'visible';
    if (step === 'video') {
      fillList($('videoList'), call('VideoGetDeviceList'));
    } else if (step === 'microphone') {
      fillList($('microphoneList'), call('MicrophoneGetDeviceList'));
    } else if (step === 'speaker') {
      fillList($('speakerList'), call('SpeakerGetDeviceList'));
    } else {
      call('GetSystemVersion');
      call('GetCPUVersion');
      call('GetRAM');
      call('GetAPPVersion');
    }
    startCheck(step);
  }

  // A list query stops the running check and starts none but the camera's:
  // the check is started again from none.
  function startCheck(step) {
    call('SetCurrentChecking', 'none');
    call('SetCurrentChecking', step);
  }

  function answer(ok) {
    var step = STEPS[current];
    results[step] = ok;
    document.querySelector('[data-step="' + step + '"]').classList.add(ok ? 'ok' : 'failed');
    report(step, ok);
    if (step === 'speaker' && playing) togglePlay();
    if (current < STEPS.length - 1) {
      show(current + 1);
      return;
    }
    var passed = STEPS.slice(0, 3).every(function (name) { return results[name]; });
    if (passed) call('SetTestOK');
    call('SetCurrentChecking', 'none');
    call('closeWindow');
  }

  function togglePlay() {
    playing = !playing;
    $('play').textContent = playing ? texts.stop : texts.play;
    call('SpeakerPlay', playing);
  }

  function setCell(id, text, ok) {
    $(id).textContent = text + (ok ? '' : texts.unsupported);
    $(id).classList.toggle('failed', !ok);
  }

  // What the client calls; the page keeps each call in history.
  var history = [];
  function receiver(name, work) {
    return function () {
      history.push({ name: name, args: Array.prototype.slice.call(arguments) });
      if (work) work.apply(null, arguments);
    };
  }
  window.deviceEM = {
    history: history,
    notifyJslog: receiver('notifyJslog', function (text) { console.log('client: ' + text); }),
    VideoDeviceStateChanged: receiver('VideoDeviceStateChanged', function () {
      if (STEPS[current] === 'video') fillList($('videoList'), call('VideoGetDeviceList'));
    }),
    VideoDeviceState: receiver('VideoDeviceState', function (ok, message) {
      $('videoState').textContent = ok ? '' : message;
    }),
    SpeakerDeviceStateChanged: receiver('SpeakerDeviceStateChanged', function () {
      if (playing) togglePlay();
      fillList($('speakerList'), call('SpeakerGetDeviceList'));
      startCheck('speaker');
    }),
    SpeakerVolumeChangedNotify: receiver('SpeakerVolumeChangedNotify', function (volume) {
      $('volume').value = volume;
    }),
    MicrophoneDeviceStateChanged: receiver('MicrophoneDeviceStateChanged', function () {
      fillList($('microphoneList'), call('MicrophoneGetDeviceList'));
      startCheck('microphone');
    }),
    MicrophoneVolumeChangedNotify: receiver('MicrophoneVolumeChangedNotify', function (volume) {
      $('microphoneLevel').style.width = Math.max(0, Math.min(100, volume)) + '%';
    }),
    NotifySystemVersion: receiver('NotifySystemVersion', function (text, ok) { setCell('systemVersion', text, ok); }),
    NotifyCPUVersion: receiver('NotifyCPUVersion', function (text, ok) { setCell('cpu', text, ok); }),
    NotifyRAM: receiver('NotifyRAM', function (text, ok) { setCell('ram', text, ok); }),
    NotifyAPPVersion: receiver('NotifyAPPVersion', function (text, ok) { setCell('appVersion', text, ok); }),
    SpeakerDeviceState: receiver('SpeakerDeviceState'),
    MicrophoneDeviceState: receiver('MicrophoneDeviceState')
  };

  document.querySelectorAll('[data-text]').forEach(function (element) {
    element.textContent = texts[element.getAttribute('data-text')];
  });
  STEPS.forEach(function (name) {
    document.querySelector('[data-step="' + name + '"]').textContent = texts[name];
  });
  $('title').textContent = texts.title;
  $('videoList').onchange = function () { call('VideoDeviceChanged', this.value); };
  $('microphoneList').onchange = function () { call('MicrophoneDeviceChanged', this.value); };
  $('speakerList').onchange = function () { call('SpeakerDeviceChanged', this.value); };
  $('volume').oninput = function () { call('SpeakerVolumeChanged', parseInt(this.value, 10)); };
  $('play').onclick = togglePlay;
  $('works').onclick = function () { answer(true); };
  $('fault').onclick = function () { answer(false); };

  log('device test page, start type ' + call('GetStartType'));
  show(0);
})();
