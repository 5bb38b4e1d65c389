#pragma once

#include <QString>

/*
 * The words and codes that label every report beacon, sent exactly as
 * written: numeric codes are texts, put into the report as they stand. Equal
 * values in different groups are separate constants, chosen by the role in
 * which they are sent. Values that no report of this client sends are kept as
 * reserved entries of the vocabulary.
 */

// The part of the client a report concerns.
namespace ReportModule {
inline const QString common = QStringLiteral("common");
inline const QString media = QStringLiteral("media");
inline const QString channel = QStringLiteral("channel");
inline const QString scribble = QStringLiteral("scribble");
inline const QString doc = QStringLiteral("doc");
inline const QString replay = QStringLiteral("replay");
inline const QString interaction = QStringLiteral("interaction");
} // namespace ReportModule

// The media engine a media report concerns; "agora" is reserved.
namespace ReportSdk {
inline const QString qx = QStringLiteral("qx");
inline const QString zego = QStringLiteral("zego");
inline const QString agora = QStringLiteral("agora");
inline const QString rtc = QStringLiteral("rtc");
inline const QString trtc = QStringLiteral("trtc");
} // namespace ReportSdk

// Codes of error reports; the module wrappers send their default code when
// given none.
namespace ReportErrorCode {
inline const QString clientLogError = QStringLiteral("1");
inline const QString startClassRefused = QStringLiteral("2");
inline const QString endClassRefused = QStringLiteral("3");
inline const QString chatPageLoadFailed = QStringLiteral("6");
inline const QString chatLoginFailed = QStringLiteral("7");
inline const QString camera = QStringLiteral("1000");
inline const QString microphone = QStringLiteral("1001");
inline const QString speaker = QStringLiteral("1002");
inline const QString reserved1003 = QStringLiteral("1003");
inline const QString videoRender = QStringLiteral("1004");
inline const QString reserved1005 = QStringLiteral("1005");
inline const QString otherMediaError = QStringLiteral("1006");
inline const QString reserved1007 = QStringLiteral("1007");
inline const QString reserved1008 = QStringLiteral("1008");
inline const QString reserved1009 = QStringLiteral("1009");
inline const QString reserved1010 = QStringLiteral("1010");
inline const QString reserved2000 = QStringLiteral("2000");
inline const QString replayDefault = QStringLiteral("2001");
inline const QString scribbleRateFiltered = QStringLiteral("3000");
inline const QString scribbleLibraryFailed = QStringLiteral("3001");
inline const QString scribbleDefault = QStringLiteral("3002");
inline const QString channelDefault = QStringLiteral("4000");
inline const QString reserved4001 = QStringLiteral("4001");
inline const QString reserved4002 = QStringLiteral("4002");
inline const QString docDefault = QStringLiteral("5000");
} // namespace ReportErrorCode

// Codes of user-operation reports and of the line, device-test and page
// reports of the media key events.
namespace ReportUserOptCode {
inline const QString reserved1 = QStringLiteral("1");
inline const QString trialLessonJoined = QStringLiteral("43");
inline const QString trialLessonLeft = QStringLiteral("44");
inline const QString mainWindowMinimized = QStringLiteral("45");
inline const QString applicationExit = QStringLiteral("46");
inline const QString studentRewarded = QStringLiteral("48");
inline const QString rewardCountChanged = QStringLiteral("49");
inline const QString scribbleTool = QStringLiteral("50");
inline const QString snapshotFrameButton = QStringLiteral("51");
inline const QString shareScreenButton = QStringLiteral("52");
inline const QString noticeBoardEdited = QStringLiteral("53");
inline const QString seatLayoutChanged = QStringLiteral("54");
inline const QString handRaised = QStringLiteral("55");
inline const QString screenshotChatHidden = QStringLiteral("56");
inline const QString chatSnapshotButton = QStringLiteral("57");
inline const QString allStudentsRewarded = QStringLiteral("58");
inline const QString replayPlayerAction = QStringLiteral("59");
inline const QString stageChanged = QStringLiteral("60");
inline const QString stageCameraClicked = QStringLiteral("61");
inline const QString scribbleShortcut = QStringLiteral("62");
inline const QString handWithdrawn = QStringLiteral("63");
inline const QString stageSpecialRoom = QStringLiteral("64");
inline const QString rostrumSpecialRoom = QStringLiteral("65");
inline const QString gatherFallIn = QStringLiteral("66");
inline const QString gatherMusic = QStringLiteral("67");
inline const QString gatherMuteAll = QStringLiteral("68");
inline const QString gatherThumbsUp = QStringLiteral("69");
inline const QString allAudioMuted = QStringLiteral("70");
inline const QString allStudentsOffstage = QStringLiteral("71");
inline const QString studentListButton = QStringLiteral("72");
inline const QString studentGroupsSaved = QStringLiteral("73");
inline const QString diceOpened = QStringLiteral("74");
inline const QString responderStarted = QStringLiteral("75");
inline const QString responderAnswered = QStringLiteral("76");
inline const QString randomRollCall = QStringLiteral("77");
inline const QString onlineTestOpened = QStringLiteral("78");
inline const QString timerOpened = QStringLiteral("79");
inline const QString actionFrameScreenshot = QStringLiteral("80");
inline const QString blackboardSaved = QStringLiteral("81");
inline const QString allBlackboardsSaved = QStringLiteral("82");
inline const QString signInStarted = QStringLiteral("83");
inline const QString onlineTestForceClosed = QStringLiteral("84");
inline const QString updateDeclined = QStringLiteral("85");
inline const QString reserved86 = QStringLiteral("86");
inline const QString reserved87 = QStringLiteral("87");
inline const QString reserved88 = QStringLiteral("88");
inline const QString noteBoardOpened = QStringLiteral("89");
inline const QString coursewareAuthorized = QStringLiteral("90");
inline const QString eyeExerciseSpecialRoom = QStringLiteral("91");
inline const QString deviceTestResult = QStringLiteral("1008");
inline const QString streamTalkSwitched = QStringLiteral("1009");
inline const QString streamAuthorized = QStringLiteral("1010");
inline const QString streamAuthorizeResult = QStringLiteral("1011");
inline const QString streamTalkEnded = QStringLiteral("1012");
inline const QString streamTalkAnswered = QStringLiteral("1013");
inline const QString replayLineChanged = QStringLiteral("2007");
inline const QString liveLineAutoChanged = QStringLiteral("1025");
inline const QString inlinePageChanged = QStringLiteral("1035");
inline const QString reserved3000 = QStringLiteral("3000");
} // namespace ReportUserOptCode

// Codes of key-information reports and of the audio-video event reports.
namespace ReportKeyInfoCode {
inline const QString serverAskedRejoin = QStringLiteral("1");
inline const QString ownMicrophone = QStringLiteral("2");
inline const QString ownCamera = QStringLiteral("3");
inline const QString studentMicrophoneByTeacher = QStringLiteral("4");
inline const QString studentCameraByTeacher = QStringLiteral("5");
inline const QString chatPageRetryHttps = QStringLiteral("6");
inline const QString chatPageReloaded = QStringLiteral("7");
inline const QString documentStateWait = QStringLiteral("8");
inline const QString cpuHigh = QStringLiteral("9");
inline const QString memoryHigh = QStringLiteral("10");
inline const QString memoryTooHigh = QStringLiteral("11");
inline const QString classroomRefreshed = QStringLiteral("12");
inline const QString chatLoginSucceeded = QStringLiteral("13");
inline const QString chatDisconnected = QStringLiteral("14");
inline const QString chatLoginHttps = QStringLiteral("15");
inline const QString chatPageHttps = QStringLiteral("16");
inline const QString reserved17 = QStringLiteral("17");
inline const QString allStudentsAuthorized = QStringLiteral("18");
inline const QString chatMuteOneResult = QStringLiteral("19");
inline const QString chatMuteAllResult = QStringLiteral("20");
inline const QString reserved21 = QStringLiteral("21");
inline const QString reserved22 = QStringLiteral("22");
inline const QString reserved23 = QStringLiteral("23");
inline const QString reserved24 = QStringLiteral("24");
inline const QString reserved25 = QStringLiteral("25");
inline const QString reserved26 = QStringLiteral("26");
inline const QString reserved27 = QStringLiteral("27");
inline const QString reserved28 = QStringLiteral("28");
inline const QString reserved29 = QStringLiteral("29");
inline const QString reserved30 = QStringLiteral("30");
inline const QString reserved31 = QStringLiteral("31");
inline const QString reserved32 = QStringLiteral("32");
inline const QString reserved33 = QStringLiteral("33");
inline const QString systemSleep = QStringLiteral("34");
inline const QString reserved35 = QStringLiteral("35");
inline const QString networkOffline = QStringLiteral("40");
inline const QString reserved41 = QStringLiteral("41");
inline const QString serviceLineChanged = QStringLiteral("42");
inline const QString mediaEngineSwitched = QStringLiteral("47");
inline const QString reserved63 = QStringLiteral("63");
inline const QString mediaEngineLife = QStringLiteral("1000");
inline const QString remoteUserEntered = QStringLiteral("1001");
inline const QString remoteUserLeft = QStringLiteral("1002");
inline const QString deviceReady = QStringLiteral("1003");
inline const QString deviceChanged = QStringLiteral("1004");
inline const QString liveLineChanged = QStringLiteral("1005");
inline const QString reserved1006 = QStringLiteral("1006");
inline const QString remoteAudioArrived = QStringLiteral("1007");
inline const QString coreVideoMainStreamStopped = QStringLiteral("1014");
inline const QString playStarted = QStringLiteral("1015");
inline const QString coreVideoMainStreamStarted = QStringLiteral("1016");
inline const QString mainPlayerTimeout = QStringLiteral("1017");
inline const QString publishRequested = QStringLiteral("1018");
inline const QString publishStarted = QStringLiteral("1019");
inline const QString publishStopped = QStringLiteral("1020");
inline const QString reserved1021 = QStringLiteral("1021");
inline const QString playBuffering = QStringLiteral("1022");
inline const QString playResumed = QStringLiteral("1023");
inline const QString reserved1025 = QStringLiteral("1025");
inline const QString pullStarted = QStringLiteral("1026");
inline const QString pullStopped = QStringLiteral("1027");
inline const QString pullFailed = QStringLiteral("1028");
inline const QString publishFailed = QStringLiteral("1029");
inline const QString mixStreamStarted = QStringLiteral("1030");
inline const QString mixStreamStopped = QStringLiteral("1031");
inline const QString mixStreamResult = QStringLiteral("1032");
inline const QString videoPlayerChangedAuto = QStringLiteral("1033");
inline const QString videoPlayerChangedByUser = QStringLiteral("1034");
inline const QString replayLoadWait = QStringLiteral("1036");
inline const QString mainPlayerNoData = QStringLiteral("1037");
inline const QString reserved2000 = QStringLiteral("2000");
inline const QString reserved2001 = QStringLiteral("2001");
inline const QString reserved2002 = QStringLiteral("2002");
inline const QString reserved2003 = QStringLiteral("2003");
inline const QString replayReady = QStringLiteral("2004");
inline const QString replayUrlFetched = QStringLiteral("2005");
inline const QString replayUrlFetchFailed = QStringLiteral("2006");
inline const QString replayDefault = QStringLiteral("2008");
inline const QString reserved2009 = QStringLiteral("2009");
inline const QString qxRecorderInitializing = QStringLiteral("2010");
inline const QString qxRecorderInitialized = QStringLiteral("2011");
inline const QString qxRecorderServerFound = QStringLiteral("2012");
inline const QString zegoRecorderInitializing = QStringLiteral("2013");
inline const QString zegoRecorderInitialized = QStringLiteral("2014");
inline const QString zegoRecorderFound = QStringLiteral("2015");
inline const QString trtcRecorderInitializing = QStringLiteral("2016");
inline const QString trtcRecorderInitialized = QStringLiteral("2017");
inline const QString trtcRecorderFound = QStringLiteral("2018");
inline const QString channelDefault = QStringLiteral("3000");
inline const QString reserved3001 = QStringLiteral("3001");
inline const QString reserved3002 = QStringLiteral("3002");
inline const QString reserved3003 = QStringLiteral("3003");
inline const QString reserved3004 = QStringLiteral("3004");
inline const QString scribbleDefault = QStringLiteral("4000");
inline const QString docDefault = QStringLiteral("5000");
} // namespace ReportKeyInfoCode

// The operation, kind or command a report names.
namespace ReportOperation {
inline const QString join = QStringLiteral("join");
inline const QString leave = QStringLiteral("leave");
inline const QString join_ret = QStringLiteral("join_ret");
inline const QString channel_join = QStringLiteral("channel_join");
inline const QString channel_leave = QStringLiteral("channel_leave");
inline const QString channel_join_ret = QStringLiteral("channel_join_ret");
inline const QString channel_disconnect = QStringLiteral("channel_disconnect");
inline const QString channel_resend = QStringLiteral("channel_resend");
inline const QString tuya_join = QStringLiteral("tuya_join");
inline const QString tuya_join_ret = QStringLiteral("tuya_join_ret");
inline const QString tuya_leave = QStringLiteral("tuya_leave");
inline const QString tuya_disconnect = QStringLiteral("tuya_disconnect");
inline const QString tuya_reconnect = QStringLiteral("tuya_reconnect");
inline const QString start_class = QStringLiteral("start_class");
inline const QString end_class = QStringLiteral("end_class");
inline const QString start_class_ret = QStringLiteral("start_class_ret");
inline const QString end_class_ret = QStringLiteral("end_class_ret");
inline const QString open_doc = QStringLiteral("open_doc");
inline const QString open_doc_ret = QStringLiteral("open_doc_ret");
inline const QString open_doc_recv = QStringLiteral("open_doc_recv");
inline const QString upload_doc_ret = QStringLiteral("upload_doc_ret");
inline const QString open_offline_doc = QStringLiteral("open_offline_doc");
inline const QString scribble_auth = QStringLiteral("scribble_auth");
inline const QString scribble_unauth = QStringLiteral("scribble_unauth");
inline const QString scribble_auth_ret = QStringLiteral("scribble_auth_ret");
inline const QString scribble_unauth_ret = QStringLiteral("scribble_unauth_ret");
inline const QString scribble_authorized = QStringLiteral("scribble_authorized");
inline const QString scribble_unauthorized = QStringLiteral("scribble_unauthorized");
inline const QString scribble_all_authorize = QStringLiteral("scribble_all_authorize");
inline const QString scribble_sigle_authorize = QStringLiteral("scribble_sigle_authorize");
inline const QString msg_recv = QStringLiteral("msg_recv");
inline const QString msg_send = QStringLiteral("msg_send");
inline const QString fatal_error_happen = QStringLiteral("fatal_error_happen");
inline const QString error = QStringLiteral("error");
inline const QString key_tip = QStringLiteral("key_tip");
inline const QString useropt = QStringLiteral("useropt");
inline const QString redpk_interaction = QStringLiteral("redpk_interaction");
inline const QString xz_interaction = QStringLiteral("xz_interaction");
inline const QString av_init = QStringLiteral("av_init");
inline const QString av_init_ret = QStringLiteral("av_init_ret");
inline const QString av_join = QStringLiteral("av_join");
inline const QString av_join_ret = QStringLiteral("av_join_ret");
inline const QString av_disconnect = QStringLiteral("av_disconnect");
inline const QString av_event = QStringLiteral("av_event");
inline const QString start_record = QStringLiteral("start_record");
inline const QString start_record_ret = QStringLiteral("start_record_ret");
inline const QString record_stopped = QStringLiteral("record_stopped");
inline const QString record_server_changed = QStringLiteral("record_server_changed");
inline const QString videoBreakEnd = QStringLiteral("videoBreakEnd");
inline const QString audioBreakEnd = QStringLiteral("audioBreakEnd");
inline const QString quon_classsware_download = QStringLiteral("quon_classsware_download");
inline const QString quon_classsware_download_ret = QStringLiteral("quon_classsware_download_ret");
inline const QString quon_classsware_launch = QStringLiteral("quon_classsware_launch");
inline const QString quon_classsware_launch_ret = QStringLiteral("quon_classsware_launch_ret");
inline const QString quon_classsware_engine = QStringLiteral("quon_classsware_engine");
inline const QString quon_classsware_engine_ret = QStringLiteral("quon_classsware_engine_ret");
inline const QString quon_classware_gotopage = QStringLiteral("quon_classware_gotopage");
inline const QString quon_classware_gotopage_ret = QStringLiteral("quon_classware_gotopage_ret");
inline const QString quon_reward = QStringLiteral("quon_reward");
inline const QString quon_reward_ret = QStringLiteral("quon_reward_ret");
inline const QString blackboard_open = QStringLiteral("blackboard_open");
inline const QString blackboard_distribute = QStringLiteral("blackboard_distribute");
inline const QString blackboard_pause = QStringLiteral("blackboard_pause");
inline const QString blackboard_resumedistribute = QStringLiteral("blackboard_resumedistribute");
inline const QString blackboard_close = QStringLiteral("blackboard_close");
inline const QString blackboard_uploadImage = QStringLiteral("blackboard_uploadImage");
inline const QString onstage = QStringLiteral("onstage");
inline const QString offstage = QStringLiteral("offstage");
inline const QString info = QStringLiteral("info");

// The command of a reported in-class key message.
namespace Command {
inline const QString startclass = QStringLiteral("startclass");
inline const QString endclass = QStringLiteral("endclass");
inline const QString addstream = QStringLiteral("addstream");
inline const QString removestream = QStringLiteral("removestream");
inline const QString zegopublish = QStringLiteral("zegopublish");
inline const QString changestream = QStringLiteral("changestream");
inline const QString join = QStringLiteral("join");
inline const QString leave = QStringLiteral("leave");
inline const QString enablescribble = QStringLiteral("enablescribble");
inline const QString opendoc = QStringLiteral("opendoc");
inline const QString authorize = QStringLiteral("authorize");
inline const QString redpacket_interaction = QStringLiteral("redpacket_interaction");
inline const QString question_interaction = QStringLiteral("question_interaction");
inline const QString stream_control = QStringLiteral("stream_control");
inline const QString stream_sync = QStringLiteral("stream_sync");
} // namespace Command

inline const QString start_play = QStringLiteral("start_play");
inline const QString on_play_start = QStringLiteral("on_play_start");
inline const QString stop_play = QStringLiteral("stop_play");
inline const QString on_play_stop = QStringLiteral("on_play_stop");
inline const QString start_publish = QStringLiteral("start_publish");
inline const QString on_publish_start = QStringLiteral("on_publish_start");
inline const QString stop_publish = QStringLiteral("stop_publish");
inline const QString on_publish_stop = QStringLiteral("on_publish_stop");
inline const QString buffernull = QStringLiteral("buffernull");
inline const QString bufferplay = QStringLiteral("bufferplay");
inline const QString on_play_status = QStringLiteral("on_play_status");
inline const QString on_publish_status = QStringLiteral("on_publish_status");
inline const QString system_suspend = QStringLiteral("system_suspend");
inline const QString system_resume = QStringLiteral("system_resume");
inline const QString device_changed = QStringLiteral("device_changed");
inline const QString live_change_line = QStringLiteral("live_change_line");
inline const QString replay_change_line = QStringLiteral("replay_change_line");
inline const QString device_test = QStringLiteral("device_test");
inline const QString speaktime = QStringLiteral("speaktime");
inline const QString autochangeline = QStringLiteral("autochangeline");
inline const QString inline_page_change = QStringLiteral("inline_page_change");
} // namespace ReportOperation
