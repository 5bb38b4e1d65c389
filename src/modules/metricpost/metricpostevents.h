#pragma once

#include <QString>

// The names of the analytics events, sent exactly as written. "PC_Uninstall",
// "PC_Crash", "PC_Upload_Enter_Click" and "PC_ImageDelete_Click" are reserved.
namespace MetricpostEvent {
inline const QString PC_Start = QStringLiteral("PC_Start");
inline const QString PC_Installation = QStringLiteral("PC_Installation");
inline const QString PC_Uninstall = QStringLiteral("PC_Uninstall");
inline const QString PC_Crash = QStringLiteral("PC_Crash");
inline const QString PC_Upload = QStringLiteral("PC_Upload");
inline const QString PC_Upload_Enter_Click = QStringLiteral("PC_Upload_Enter_Click");
inline const QString PC_Upload_Cancel_Click = QStringLiteral("PC_Upload_Cancel_Click");
inline const QString PC_Upload_Jumpover_Click = QStringLiteral("PC_Upload_Jumpover_Click");
inline const QString PC_Start_Click_Top = QStringLiteral("PC_Start_Click_Top");
inline const QString PC_Start_Click = QStringLiteral("PC_Start_Click");
inline const QString PC_Start_Determine_Click = QStringLiteral("PC_Start_Determine_Click");
inline const QString PC_Start_Cancel_Click = QStringLiteral("PC_Start_Cancel_Click");
inline const QString PC_To_Set_Screen_Record = QStringLiteral("PC_To_Set_Screen_Record");
inline const QString PC_End_Click = QStringLiteral("PC_End_Click");
inline const QString PC_End_Determine_Click = QStringLiteral("PC_End_Determine_Click");
inline const QString PC_End_Cancel_Click = QStringLiteral("PC_End_Cancel_Click");
inline const QString PC_Minimize_Click = QStringLiteral("PC_Minimize_Click");
inline const QString PC_Close_Click = QStringLiteral("PC_Close_Click");
inline const QString PC_Close_Continued_Click = QStringLiteral("PC_Close_Continued_Click");
inline const QString PC_Close_End_Click = QStringLiteral("PC_Close_End_Click");
inline const QString PC_Close_Cancel_Click = QStringLiteral("PC_Close_Cancel_Click");
inline const QString PC_Layout_Click = QStringLiteral("PC_Layout_Click");
inline const QString PC_Mute_All_Audio_Click = QStringLiteral("PC_Mute_All_Audio_Click");
inline const QString PC_Mute_Audio_Click = QStringLiteral("PC_Mute_Audio_Click");
inline const QString PC_Mute_Video_Click = QStringLiteral("PC_Mute_Video_Click");
inline const QString PC_Authorization_All_Click = QStringLiteral("PC_Authorization_All_Click");
inline const QString PC_Reward_All_Click = QStringLiteral("PC_Reward_All_Click");
inline const QString PC_Reward_Click = QStringLiteral("PC_Reward_Click");
inline const QString PC_Reward_Group_Click = QStringLiteral("PC_Reward_Group_Click");
inline const QString PC_Share_Click = QStringLiteral("PC_Share_Click");
inline const QString PC_Save_Single_Click = QStringLiteral("PC_Save_Single_Click");
inline const QString PC_Studentlist_Click = QStringLiteral("PC_Studentlist_Click");
inline const QString PC_Board_Click = QStringLiteral("PC_Board_Click");
inline const QString PC_Xroom_Stage_Click = QStringLiteral("PC_Xroom_Stage_Click");
inline const QString PC_AggregationMode_FallIn_Click
        = QStringLiteral("PC_AggregationMode_FallIn_Click");
inline const QString PC_OnlineTest_Click = QStringLiteral("PC_OnlineTest_Click");
inline const QString PC_Dice_Click = QStringLiteral("PC_Dice_Click");
inline const QString PC_Quickquestion_Click = QStringLiteral("PC_Quickquestion_Click");
inline const QString PC_Quickquestion_Start_Click = QStringLiteral("PC_Quickquestion_Start_Click");
inline const QString PC_Quickquestion_Submit_Click
        = QStringLiteral("PC_Quickquestion_Submit_Click");
inline const QString PC_Timer_Click = QStringLiteral("PC_Timer_Click");
inline const QString PC_Timer_Start_Click = QStringLiteral("PC_Timer_Start_Click");
inline const QString PC_Redenvelope_Click = QStringLiteral("PC_Redenvelope_Click");
inline const QString PC_Offstage_All_Click = QStringLiteral("PC_Offstage_All_Click");
inline const QString PC_Doc_Del_Click = QStringLiteral("PC_Doc_Del_Click");
inline const QString PC_Screenshot_Click = QStringLiteral("PC_Screenshot_Click");
inline const QString PC_Chat_Click = QStringLiteral("PC_Chat_Click");
inline const QString PC_Printscreen_Click = QStringLiteral("PC_Printscreen_Click");
inline const QString PC_Printscreen_Chatview_Click
        = QStringLiteral("PC_Printscreen_Chatview_Click");
inline const QString PC_Scancodeupload_Click = QStringLiteral("PC_Scancodeupload_Click");
inline const QString PC_Chat_Mute_Click = QStringLiteral("PC_Chat_Mute_Click");
inline const QString PC_Refresh_Click = QStringLiteral("PC_Refresh_Click");
inline const QString PC_SwitchSDK_Click = QStringLiteral("PC_SwitchSDK_Click");
inline const QString PC_Help_Click = QStringLiteral("PC_Help_Click");
inline const QString PC_Setting_Click = QStringLiteral("PC_Setting_Click");
inline const QString PC_Onstage_Click = QStringLiteral("PC_Onstage_Click");
inline const QString PC_Offstage_Click = QStringLiteral("PC_Offstage_Click");
inline const QString PC_Addwhiteboard_Click = QStringLiteral("PC_Addwhiteboard_Click");
inline const QString PC_Delwhiteboard_Click = QStringLiteral("PC_Delwhiteboard_Click");
inline const QString PC_DocButton_Click = QStringLiteral("PC_DocButton_Click");
inline const QString PC_SelectButton_Click = QStringLiteral("PC_SelectButton_Click");
inline const QString PC_LaserButton_Click = QStringLiteral("PC_LaserButton_Click");
inline const QString PC_BrushButton_Click = QStringLiteral("PC_BrushButton_Click");
inline const QString PC_PopTextButton_Click = QStringLiteral("PC_PopTextButton_Click");
inline const QString PC_ImageButton_Click = QStringLiteral("PC_ImageButton_Click");
inline const QString PC_ImageDelete_Click = QStringLiteral("PC_ImageDelete_Click");
inline const QString PC_CleanButton_Click = QStringLiteral("PC_CleanButton_Click");
inline const QString PC_UndoButton_Click = QStringLiteral("PC_UndoButton_Click");
inline const QString PC_RedoButton_Click = QStringLiteral("PC_RedoButton_Click");
inline const QString PC_Lianmai_Click = QStringLiteral("PC_Lianmai_Click");
inline const QString PC_Lianmai_Status_Click = QStringLiteral("PC_Lianmai_Status_Click");
inline const QString PC_Randomcall_Click = QStringLiteral("PC_Randomcall_Click");
inline const QString PC_Exercises_Entrance_Click = QStringLiteral("PC_Exercises_Entrance_Click");
inline const QString PC_Exercises_Student_Finish_Click
        = QStringLiteral("PC_Exercises_Student_Finish_Click");
inline const QString PC_Exercises_Student_Retry_Click
        = QStringLiteral("PC_Exercises_Student_Retry_Click");
inline const QString PC_Exercises_Student_Photograph
        = QStringLiteral("PC_Exercises_Student_Photograph");
inline const QString PC_Exercises_Student_Shut = QStringLiteral("PC_Exercises_Student_Shut");
inline const QString PC_Exercises_Minimize = QStringLiteral("PC_Exercises_Minimize");
inline const QString PC_Exercises_Shut = QStringLiteral("PC_Exercises_Shut");
inline const QString PC_Preview_Imagedownload_Click
        = QStringLiteral("PC_Preview_Imagedownload_Click");
inline const QString PC_Preview_Imageupload_Click = QStringLiteral("PC_Preview_Imageupload_Click");
inline const QString PC_Mirror_Click = QStringLiteral("PC_Mirror_Click");
inline const QString PC_StuMirror_Click = QStringLiteral("PC_StuMirror_Click");
inline const QString PC_screenshot_yes = QStringLiteral("PC_screenshot_yes");
inline const QString PC_screenshot_no = QStringLiteral("PC_screenshot_no");
inline const QString PC_screenshot_download = QStringLiteral("PC_screenshot_download");
inline const QString PCLeftToolShow = QStringLiteral("PCLeftToolShow");
inline const QString PCLeftToolHide = QStringLiteral("PCLeftToolHide");
inline const QString PCLeftToolStatus = QStringLiteral("PCLeftToolStatus");
inline const QString PC_Beauty_Open_Click = QStringLiteral("PC_Beauty_Open_Click");
inline const QString PC_Beauty_Close_Click = QStringLiteral("PC_Beauty_Close_Click");
inline const QString PCViewSlideSorter = QStringLiteral("PCViewSlideSorter");
inline const QString PCCloseSlideSorter = QStringLiteral("PCCloseSlideSorter");
inline const QString PCViewNote = QStringLiteral("PCViewNote");
inline const QString PCCloseNote = QStringLiteral("PCCloseNote");
} // namespace MetricpostEvent
