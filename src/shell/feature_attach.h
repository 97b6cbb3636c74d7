#pragma once

namespace kvm {

struct AppWindows;

// Each feature creates its windows (kept in AppWindows::features, so they go
// before the main window) and registers its commands on the main window.
void attachMediaDeletion(AppWindows& windows);  // deleting photos, songs and lyrics; refilling slots
void attachPhotoCrop(AppWindows& windows);      // "相片剪裁"
void attachTemplateChooser(AppWindows& windows);  // "更换模板…"
void attachPhotoPreview(AppWindows& windows);   // the single-photo template preview
void attachAudioPreviews(AppWindows& windows);  // "音乐预览" and "歌词预览"
void attachKaraoke(AppWindows& windows);        // "卡拉OK设置"
void attachTextEffects(AppWindows& windows);    // "文字特效"
void attachPictureEffects(AppWindows& windows); // "画面特效"
void attachLyricMaker(AppWindows& windows);     // "歌词制作"
void attachAlbumFile(AppWindows& windows);
void attachAlbumPreview(AppWindows& windows);   // "相册预览"      // saving and opening albums, autosave and recovery

}  // namespace kvm
