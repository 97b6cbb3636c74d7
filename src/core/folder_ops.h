#pragma once

#include <QString>
#include <functional>

namespace kvm {

// Deletes every file below the folder, then the folders themselves.
// A missing folder is no error; files that cannot be deleted stay.
void removeTree(const QString& folder);

// Below the folder, recursively, deletes the files whose extension is exactly
// one of .BMP .bmp .MP3 .mp3 .LRC .lrc .JPG .jpg; other files and all folders stay.
void purgeMedia(const QString& folder);

bool isPurgedMediaName(const QString& fileName);

void deleteFileIfPresent(const QString& path);

// Creates the folder (with its parents) and checks that it exists, trying
// at most `attempts` times and running `pump` between tries so the window
// stays alive. False when the folder still does not exist.
bool createFolderPatiently(const QString& folder, int attempts = 20,
                           const std::function<void()>& pump = {});

}  // namespace kvm
