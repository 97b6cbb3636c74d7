#pragma once

// Names under which modules outside the main window register the commands
// they carry out (MainWindow::setCommand). The buttons and menu items that
// run a command stay disabled until it is registered.
namespace kvm::command {

inline constexpr const char* kDeletePhoto = "photos.delete";        // "删除" / "删除相片"
inline constexpr const char* kDeleteAllPhotos = "photos.deleteAll";  // "全删" / "全部删除"
inline constexpr const char* kCropPhoto = "photos.crop";            // "相片剪裁"
inline constexpr const char* kChangeTemplate = "photos.changeTemplate";  // "更换模板…"
inline constexpr const char* kPreviewPhoto = "photos.preview";      // "预览效果", double-click
inline constexpr const char* kDeleteMusic = "music.delete";         // "删除" / "删除音乐"
inline constexpr const char* kDeleteAllMusic = "music.deleteAll";   // "全删" / "全部删除"
inline constexpr const char* kPreviewMusic = "music.preview";       // "音乐预览", double-click
inline constexpr const char* kDeleteLyric = "lyrics.delete";        // "删除" / "删除歌词"
inline constexpr const char* kDeleteAllLyrics = "lyrics.deleteAll"; // "全删" / "全部删除"
inline constexpr const char* kPreviewLyric = "lyrics.preview";      // "歌词预览", double-click
inline constexpr const char* kTextEffects = "文字特效";
inline constexpr const char* kPictureEffects = "画面特效";
inline constexpr const char* kKaraoke = "卡拉OK设置";
inline constexpr const char* kLyricMaker = "歌词制作";
inline constexpr const char* kAlbumPreview = "相册预览";                   // Ctrl+P
inline constexpr const char* kAlbumPreviewFromPhoto = "photos.previewAlbumFrom";  // "从这张相片开始预览"

}  // namespace kvm::command
