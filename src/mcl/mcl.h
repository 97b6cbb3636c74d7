#pragma once

// Media conversion layer: turns a pulled sequence of JPEG frames and a pulled
// sequence of music files into one output (an MPEG for VCD, SVCD or DVD, an
// MP4 with H.264 and AAC, an AVI, or a numbered image sequence), on FFmpeg's
// libraries.
//
// The caller owns the frames: for every video entry the layer asks the video
// source callback for a file name, reads that file, hands it to the encoder
// and then calls the video callback, in which the caller may rewrite the file
// for the next entry, or give the layer that entry's picture in memory with
// MclVideoSetFramePixels instead. Music files are asked for the same way.
// Every callback runs on the thread that calls MclConvert; the video encoder
// and the writing of its packets run on a thread of their own, a few entries
// behind, so that the caller makes the next picture while one is encoded.
//
// Booleans are passed and returned as -1 (true) and 0 (false). Functions that
// fail set the thread's last error (MclGetError / MclGetErrorStr). Paths are
// UTF-8 and always name local files.

namespace kvm {

struct MclConversion;
struct MclFileList;
struct MclSourceRequest;

using MclHandle = MclConversion*;
using MclList = MclFileList*;
using MclSource = MclSourceRequest*;

constexpr int kMclTrue = -1;
constexpr int kMclFalse = 0;

// MclSetFormatPreset arguments.
enum MclFormat : int { kMclFormatVcd = 0, kMclFormatSvcd = 1, kMclFormatDvd = 2, kMclFormatMp4 = 3 };
enum MclSystem : int { kMclSystemPal = 0, kMclSystemNtsc = 1 };

// Progress callback codes and their arguments (a, b, c):
//   0  conversion finished or stopped; ask MclGetElapsedTime
//   1  preparing: nothing is read yet
//   2  reducing colours, a = frames done (only for palette outputs; none of
//      the formats written here needs it, so the layer never sends it)
//   3  a = video entries done, b = music samples read (at the files' own
//      rates), once per 25 entries and after the last one
//   4  multiplexing, c = percent done; sent once the output is closed
enum MclProgressCode : int {
    kMclProgressTime = 0,
    kMclProgressPreparing = 1,
    kMclProgressReducingColors = 2,
    kMclProgressFrame = 3,
    kMclProgressMultiplexing = 4,
};

enum MclErrorCode : int {
    kMclOk = 0,
    kMclErrorArgument = 1,      // a missing handle, list or text
    kMclErrorBusy = 2,          // MclConvert while this handle converts
    kMclErrorOutputOpen = 3,    // output file or folder cannot be created
    kMclErrorOutputWrite = 4,   // writing the output failed (disk full, ...)
    kMclErrorFrameRead = 5,     // a frame file cannot be read
    kMclErrorFrameDecode = 6,   // a frame file is not a readable JPEG
    kMclErrorAudioRead = 7,     // a music file cannot be opened or decoded
    kMclErrorFormat = 8,        // no preset and an output extension we cannot write
    kMclErrorEncoder = 9,       // an encoder refused the settings
    kMclErrorNameTooLong = 10,  // MclListGetName: the buffer is too small
};

// Values the error callback may store in *result. The layer sets it to
// "stop" before the call. "Skip" goes on without the failed item: a frame
// that cannot be read repeats the previous picture (black for the first one),
// a music file that cannot be read is left out. Errors of the output itself
// always stop the conversion, whatever the answer.
constexpr int kMclErrorResultStop = 0;
constexpr int kMclErrorResultSkip = 2;

// The picture the layer read for one video entry. Valid during the video
// callback only.
struct MclFrame {
    int index = 0;
    int width = 0;
    int height = 0;
    const void* picture = nullptr;  // the layer's own; use MclFrameCopyPixels
};

// A source callback answers with MclSourceSetFile or MclSourceFinished; an
// answer of neither ends the source.
using MclSourceFunc = void (*)(MclSource source, int index, void* user);
using MclVideoFunc = void (*)(MclHandle handle, const MclFrame* frame, void* user);
// Called once a music entry has been opened, before its samples are used.
using MclAudioFunc = void (*)(MclHandle handle, int index, void* user);
using MclProgressFunc = void (*)(MclHandle handle, int code, long long a, long long b, int c, void* user);
using MclErrorFunc = void (*)(MclHandle handle, int code, int* result, void* user);

MclHandle MclCreate();
// Releases the handle. Called from a callback during MclConvert, it stops the
// conversion and the handle goes away when MclConvert returns.
int MclFree(MclHandle handle);

int MclAssignVideoSource(MclHandle handle, MclSourceFunc func, void* user);
int MclAssignVideoFunc(MclHandle handle, MclVideoFunc func, void* user);
int MclAssignAudioSource(MclHandle handle, MclSourceFunc func, void* user);
int MclAssignAudioFunc(MclHandle handle, MclAudioFunc func, void* user);
int MclAssignProgress(MclHandle handle, MclProgressFunc func, void* user);
int MclAssignError(MclHandle handle, MclErrorFunc func, void* user);

// Lists of file paths, kept for the caller's source callbacks.
MclList MclListCreate();
int MclListAdd(MclList list, const char* path);
// Video entries: one frame each.
long long MclListGetFrameCount(MclList list);
// Music entries: the sum of their lengths in samples at each file's own rate;
// files that cannot be read count 0.
long long MclListGetSampleCount(MclList list);
// Copies entry `index` with its terminating zero into `buffer` and returns
// -1; returns 0 when there is no such entry or it does not fit.
int MclListGetName(MclList list, int index, char* buffer, int bufferSize);
int MclListFree(MclList list);

// FFmpeg's own messages (warnings and errors, one whole line at a time,
// without the line end) go to `func` instead of the terminal; with a null
// `func` they are dropped. Process-wide. `func` may be called on any thread
// FFmpeg uses, so it must be safe to call from there.
using MclLibraryLogFunc = void (*)(const char* line, void* user);
int MclSetLibraryLog(MclLibraryLogFunc func, void* user);
// FFmpeg prints its messages to standard error again, as it does by default.
int MclSetLibraryLogDefault();

int MclSourceSetFile(MclSource source, const char* path);

// Gives the layer the picture of the frame file `path` in memory: the next
// video entry that names exactly `path` takes these pixels instead of reading
// the file, once; entries after it read the file again unless pixels are
// given anew. `pixels` are 32-bit 0xffRRGGBB pixels (QImage::Format_RGB32),
// `stride` bytes per row; they are copied before the call returns. Call it
// on the thread that calls MclConvert, before the conversion or from its
// callbacks; pixels not taken are dropped when MclConvert returns.
int MclVideoSetFramePixels(MclHandle handle, const char* path, const unsigned char* pixels, int width, int height,
                           int stride);
// As MclVideoSetFramePixels, but the layer keeps the caller's pixels instead
// of a copy: they must stay unchanged until `release(opaque)` is called. It
// is called exactly once, on any thread, when the layer is done with them:
// encoded, dropped, or refused (then before the call returns).
int MclVideoShareFramePixels(MclHandle handle, const char* path, const unsigned char* pixels, int width, int height,
                             int stride, void (*release)(void* opaque), void* opaque);
int MclSourceFinished(MclSource source);

// Output kind. Without a preset the output file name's extension decides:
// ".avi" is an AVI, ".jpg"/".jpeg", ".bmp", ".tga" and ".pcx" an image sequence.
// The MP4 preset is an MP4 file whatever the name, written so that it plays
// while it downloads.
int MclSetFormatPreset(MclHandle handle, int format, int system);
// -1 when the installed FFmpeg has every encoder the preset needs; else 0,
// and the last error (kMclErrorEncoder) names the missing one. A conversion
// with a missing encoder fails the same way before it creates the output.
int MclFormatAvailable(int format);
// The FFmpeg encoder the MP4 preset uses for H.264 (process-wide; default
// "libx264"). Returns 0 for a null or empty name.
int MclSetH264Encoder(const char* name);
// Constant quality for the outputs encoded that way (MP4: the H.264 CRF, 0
// best .. 51; default 20); the others ignore it.
int MclVideoSetQuality(MclHandle handle, int quality);
// NTSC only: with keep-duration on, entries are taken as 25 per second and
// repeated as needed so the video keeps that length; off, every entry is one
// output frame. Default on.
int MclVideoSetKeepDuration(MclHandle handle, int keep);
// On: the music stops where the video ends. Off: the music plays out to its
// end. Either way silence fills a video that outlasts its music. Default off.
int MclAudioSetTruncateToVideo(MclHandle handle, int truncate);
// On: the VCD, SVCD or DVD preset writes the stream a disc player plays,
// ready for authoring a disc: the standard's picture size (352 x 288 /
// 352 x 240, 480 x 576 / 480 x 480, 720 x 576 / 720 x 480), frame rate, GOP,
// bit rates, buffer and mux rate; the picture keeps its shape inside the
// disc's display aspect (DVD: 16:9 flagged for wide pictures, else 4:3;
// VCD and SVCD: 4:3 with black bars), and always a sound track (silence
// without music). The frame format and output size are
// then not used. A conversion with it on and no disc preset fails with
// kMclErrorFormat. Default off.
int MclVideoSetDiscStandard(MclHandle handle, int on);
// The largest picture the output may have. bitsPerPixel must be 24 or 32.
int MclVideoSetFormat(MclHandle handle, int width, int height, int bitsPerPixel);
// The picture size the user chose; the output gets this size, but never
// larger than MclVideoSetFormat allows. With neither call the output has the
// first frame's size.
int MclVideoSetOutputSize(MclHandle handle, int width, int height);
// Music goes into the video's file; the audio name is used only when no video
// name is set. For an image sequence the name is the first picture, e.g.
// "folder/01.jpg"; the pictures are numbered on from there (see README).
int MclVideoSetFileName(MclHandle handle, const char* path);
int MclAudioSetFileName(MclHandle handle, const char* path);

// Runs the whole conversion. Returns -1 when every entry was converted, 0
// when an error or MclAbort stopped it; a stopped output is still closed
// properly. With no video and no music entries it writes nothing.
int MclConvert(MclHandle handle);
// Asks a running conversion to stop after the current step; does nothing
// otherwise. Safe from any thread.
int MclAbort(MclHandle handle);

int MclGetError();
const char* MclGetErrorStr();

// Seconds since MclConvert started (frozen once it returns), and the
// estimated seconds left given the totals of the two lists.
double MclGetElapsedTime(MclHandle handle);
double MclGetRemainingTime(MclHandle handle, long long totalFrames, long long totalSamples);
// Formats seconds as "hh:mm:ss" into a buffer of at least 16 bytes.
int MclMakeTimeStr(double seconds, char* buffer, int bufferSize);

// Copies the frame's picture as 32-bit 0xffRRGGBB pixels (the layout of
// QImage::Format_RGB32), `stride` bytes per row.
int MclFrameCopyPixels(const MclFrame* frame, unsigned char* pixels, int stride);

}  // namespace kvm
