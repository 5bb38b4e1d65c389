#pragma once

/*
 * The screen-capture library: captures a rectangle of a display, or one
 * window, as BGRA frames at a set rate, and calls the registered function
 * with each frame on its own capture thread. Errors arrive the same way.
 */

extern "C" {

typedef enum {
    ZegoScreenCaptureCaptureErrorUnknown = 1,
    ZegoScreenCaptureCaptureErrorWindowClosed = 2,
    ZegoScreenCaptureCaptureErrorDisplayRemoved = 3,
    ZegoScreenCaptureCaptureErrorAccessDenied = 4,
} ZegoScreenCaptureCaptureError;

typedef struct
{
    unsigned int width;
    unsigned int height;
    unsigned int strides[4];
    unsigned int rotation;
    unsigned int video_pixel_format; // an AVE::VideoPixelFormat (4 BGRA)
} ZegoScreenCaptureVideoCaptureFormat;

// One entry of zego_windowthumbnail_find_windows: a window or a whole display.
typedef struct
{
    unsigned long long handle;
    char title[512];
    unsigned int thumbnailWidth;
    unsigned int thumbnailHeight;
    // RGBA rows of the picture, valid until the list is freed; null when
    // there is none.
    const unsigned char *thumbnailRgba;
    int isScreen;
} ZegoThumbnailWindowInfo;

typedef void (*zego_screencapture_captured_frame_available_notify_func)(
        const void *data,
        unsigned int length,
        const ZegoScreenCaptureVideoCaptureFormat *video_frame_format,
        unsigned long long reference_time,
        unsigned int reference_time_scale,
        void *user_data);
typedef void (*zego_screencapture_capture_error_notify_func)(ZegoScreenCaptureCaptureError error,
                                                             void *user_data);

void zego_screencapture_init(void);
void zego_screencapture_uninit(void);
void zego_screencapture_set_log_level(int level, const char *folder);
// A null function unregisters; after it returns the old one is not called again.
void zego_screencapture_reg_captured_frame_available_notify(
        zego_screencapture_captured_frame_available_notify_func notify, void *user_data);
void zego_screencapture_reg_capture_error_notify(
        zego_screencapture_capture_error_notify_func notify, void *user_data);
void zego_screencapture_enable_click_animation(int enable);
void zego_screencapture_set_cursor_visible(int visible);
void zego_screencapture_set_fps(int fps);
void zego_screencapture_set_target_window_mode(int mode);
int zego_screencapture_set_target_rect(unsigned int display, int x, int y, int width, int height);
int zego_screencapture_set_target_window(unsigned long long window);
int zego_screencapture_start_capture(void);
void zego_screencapture_stop_capture(void);
void zego_screencapture_set_excluded_windows(const unsigned long long *windows, int count, int add);
int zego_screencapture_get_window_rect(
        unsigned long long window, int *left, int *top, int *right, int *bottom);

ZegoThumbnailWindowInfo *zego_windowthumbnail_find_windows(unsigned int *count);
void zego_windowthumbnail_free_windows(ZegoThumbnailWindowInfo *windows);

} // extern "C"
