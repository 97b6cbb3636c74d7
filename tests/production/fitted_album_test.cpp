/*
 * Checks that an album's length can follow its songs. Synthetic click-track WAV files with known
 * beats are written; songRhythmOf reads their length and beats through a cache folder placed in
 * the test's folder by XDG_CACHE_HOME. planAlbum turns the photos, songs and length choice into a
 * timeline, and FrameRenderer and AlbumFrameSource must produce that same timeline frame for
 * frame. Frames are compared by a hash of their pixels, and template start times by the share of
 * them that lies on the beat grid. SetUp must run before any helper, because it defines the boards
 * and loads the template library that the helpers use.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>

#include "album/media_rows.h"
#include "album/photo_columns.h"
#include "core/board.h"
#include "core/board_copy.h"
#include "core/main_board.h"
#include "core/work_paths.h"
#include "photos/photo_fixtures.h"
#include "photos/photo_import.h"
#include "production/album_fixture.h"
#include "production/album_frame_source.h"
#include "production/album_plan.h"
#include "production/frame_renderer.h"
#include "production/settings_dialogs.h"
#include "production/settings_summary.h"
#include "production/song_rhythm.h"
#include "templates/draw_source.h"
#include "templates/template_library.h"
#include "test_support.h"

namespace kvm {

namespace {

// Sample rate of the click tracks; the WAV byte rate and the sample positions of the beats are
// both derived from it.
constexpr int kRate = 44100;

// A stereo 16-bit WAV: clicks (a short decaying tone) every `beatSeconds`
// from `firstBeat`, or silence with no beat.
QByteArray clickTrack(double seconds, double beatSeconds, double firstBeat) {
    // Stereo 16-bit means 4 bytes per sample frame: 30 s gives 1,323,000 samples and 5,292,000
    // zeroed bytes, which is the silence between the clicks.
    const int samples = int(seconds * kRate);
    QByteArray pcm(samples * 4, '\0');
    auto* out = reinterpret_cast<qint16*>(pcm.data());
    // A beat length of zero or less leaves the whole track silent; the silence test relies on
    // this.
    if (beatSeconds > 0)
        for (double t = firstBeat; t < seconds; t += beatSeconds) {
            // Each click starts at the sample nearest its time; a beat at 0.25 s starts at sample
            // 11025.
            const int at = int(std::lround(t * kRate));
            // A click lasts kRate / 25 = 1764 samples, one frame at 25 frames a second, and is cut
            // short at the end of the track. Both channels get the same 1 kHz tone, which decays
            // by e every 300 samples.
            for (int i = 0; i < kRate / 25 && at + i < samples; ++i)
                out[2 * (at + i)] = out[2 * (at + i) + 1] =
                    qToLittleEndian(qint16(20000 * std::exp(-i / 300.0) * std::sin(i * 2 * M_PI * 1000 / kRate)));
        }
    QByteArray wav("RIFF");
    auto u32 = [&](quint32 v) { v = qToLittleEndian(v); wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { v = qToLittleEndian(v); wav.append(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size counts everything after itself: 8 bytes for the two chunk ids, 4 + 40 for the
    // fmt size and body, 8 for the data header, which is 60, plus the PCM bytes.
    u32(60 + pcm.size());
    wav.append("WAVEfmt ");
    // The extensible form names the channels (left and right): the decoder
    // wants a known layout.
    u32(40), u16(0xFFFE), u16(2), u32(kRate), u32(kRate * 4), u16(4), u16(16);
    // The extension size of 22, 16 valid bits and a channel mask of 3 take 8 more bytes; the 16
    // bytes appended next make up the 40 declared above.
    u16(22), u16(16), u32(3);
    wav.append(QByteArray::fromHex("0100000000001000800000aa00389b71"));
    wav.append("data");
    u32(pcm.size());
    return wav + pcm;
}

// Share of `times` lying within `tolerance` seconds of a beat of the grid
// firstBeat + k x beatSeconds.
double shareOnGrid(const std::vector<double>& times, double beatSeconds, double firstBeat, double tolerance) {
    // An empty list has no share at all, so a plan with no starts fails the checks of 0.9 or more.
    if (times.empty()) return 0;
    int on = 0;
    for (double t : times) {
        // Gives the distance to the nearest grid line. For t = 1.27 on a grid of 0.5 s from 0.25
        // s: fmod(1.02, 0.5) = 0.02 and min(0.02, 0.48) = 0.02, which is within 0.04. Taking fabs
        // first also folds times before firstBeat onto the same grid.
        const double phase = std::fmod(std::fabs(t - firstBeat), beatSeconds);
        if (std::min(phase, beatSeconds - phase) <= tolerance) ++on;
    }
    return double(on) / double(times.size());
}

// A frame's pixels in short: a whole album of full frames would not fit in memory.
QByteArray pixelHash(const QImage& image) {
    // Converting to RGB32 makes images that differ only in format but show the same pixels hash
    // alike; hashing width × 4 bytes per row covers exactly the pixels.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < rgb.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 4));
    return hash.result();
}

}  // namespace

// Albums of the small template with a click track of 120 beats a minute.
class FittedAlbumTest : public ::testing::Test {
protected:
    // Members are built in declaration order, and paths takes the address of main, so main must
    // stay declared above it.
    test::ProgramFolder pf;
    Board main{QStringLiteral("TForm1")};
    Board window{QStringLiteral("TMainForm")};
    WorkPaths paths{pf.path(), &main};
    // Filled in SetUp only after XDG_CACHE_HOME is set, so it points inside the test's folder.
    QString cache;

    void SetUp() override {
        // The songs' beats are kept in the user's cache: here, in the test's folder.
        qputenv("XDG_CACHE_HOME", pf.path(QStringLiteral("cache")).toUtf8());
        cache = rhythmCacheFolder();
        defineMainBoard(main);
        defineAddPhotosBoard(window);
        test::writeSmallAlbumContent(pf);
        // Runs after the small album content is written, because the library is read from the
        // program folder.
        library::load(main, paths);
    }
    // Unsetting the variable keeps later tests in the same process from using this test's cache
    // folder.
    void TearDown() override { qunsetenv("XDG_CACHE_HOME"); }

    void importPhotos(int count) {
        QStringList files;
        // Colours cycle every five photos, so neighbouring photos always differ.
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
        for (int i = 0; i < count; ++i) {
            files << pf.path(QStringLiteral("in/%1.jpg").arg(i));
            test::writeFile(files.last(), test::makeJpeg({1600, 900}, test::JpegKind::Baseline, 1, colours[i % 5], Qt::white));
        }
        RandomDraws draws(3);
        photos::PhotoImport(main, window, paths, draws, photos::CropSettings{}).run(files);
        // An ASSERT inside a void helper only leaves the helper; the calling test still goes on.
        ASSERT_EQ(main.table(photos::kPhotoTable).count(), count);
    }
    QString addSong(const QString& name, const QByteArray& content) {
        pf.write(name, content);
        Table& music = main.table(QStringLiteral("ListView_daoru_yinyue"));
        // The new row is numbered one past the rows already in the table and has a length of 0.
        music.addRow(audio::musicRowCells(music.count() + 1, pf.path(name), 0));
        return pf.path(name);
    }

    // Every frame the production hands to the encoder (album frame n at n), by its pixels' hash.
    std::vector<QByteArray> producedFrames(int* budget) {
        // Each call builds a fresh production board, so two productions in one test share no state
        // through it.
        Board production(QStringLiteral("TfrmMain"));
        FrameRenderer r(main, production, paths);
        std::vector<QByteArray> frames;
        // Only the hash of each frame handed over is kept, and the callback returns true every
        // time.
        r.handFrame = [&](const QString&, const QImage& frame) {
            frames.push_back(pixelHash(frame));
            return true;
        };
        EXPECT_TRUE(r.prepare()) << r.error().toStdString();
        *budget = r.budget();
        // If prepare failed, the budget is still reported and the returned list is empty.
        if (r.failed()) return frames;
        EXPECT_TRUE(r.loadNextTemplate()) << r.error().toStdString();
        // One renderFrame call per frame of the budget, and each call must succeed.
        for (int i = 0; i < r.budget(); ++i) EXPECT_TRUE(r.renderFrame()) << i << r.error().toStdString();
        // The encoder reads the opening picture first.
        frames.insert(frames.begin(), QByteArray());
        return frames;
    }

    std::unique_ptr<AlbumFrameSource> source() {
        // The preview gets its own copy of the main board and its own production board and owns
        // both, so later changes to main do not reach it.
        auto copy = std::make_unique<Board>(main.windowName());
        copyBoardContents(main, *copy);
        auto s = std::make_unique<AlbumFrameSource>(std::move(copy), std::make_unique<Board>(QStringLiteral("TfrmMain")),
                                                    pf.path(), QSize(1920, 1080), QStringLiteral("shiyong_lrcksc"));
        EXPECT_TRUE(s->prepare()) << s->error().toStdString();
        return s;
    }
};

TEST_F(FittedAlbumTest, ClickTrackBeatsAreHeardOnceAndKeptByContent) {
    const QString song = addSong(QStringLiteral("click.wav"), clickTrack(30, 0.5, 0.25));
    const SongRhythm r = songRhythmOf(song, cache);
    ASSERT_TRUE(r.readable);
    EXPECT_NEAR(r.seconds, 30.0, 0.01);
    // 30 s at a beat every 0.5 s holds 60 clicks; asking for at least 50, with 90% of them within
    // 40 ms of the grid, allows a few missed or shifted beats.
    ASSERT_GE(r.beats.size(), 50u);
    EXPECT_GE(shareOnGrid(r.beats, 0.5, 0.25, 0.040), 0.9);
    // A copy under another name is the same song: read from the cache.
    ASSERT_TRUE(QFile::copy(song, pf.path(QStringLiteral("copy.wav"))));
    const SongRhythm again = songRhythmOf(pf.path(QStringLiteral("copy.wav")), cache);
    ASSERT_EQ(again.beats.size(), r.beats.size());
    for (size_t i = 0; i < r.beats.size(); ++i) EXPECT_NEAR(again.beats[i], r.beats[i], 1e-3);
    EXPECT_NEAR(again.seconds, r.seconds, 1e-4);
    // One cache file for two file names shows that the entry is found by the song's content.
    EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 1);
    // A damaged cache entry is tracked again, not believed.
    const QString entry = QDir(cache).filePath(QDir(cache).entryList(QDir::Files).first());
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The entry keeps a plausible first line but has an unreadable body; the song must be read
    // again and still give 30 s.
    f.write("kalvimo-song-rhythm 2\nnonsense\n");
    f.close();
    EXPECT_NEAR(songRhythmOf(song, cache).seconds, 30.0, 0.01);
}

TEST_F(FittedAlbumTest, SampleSongBeatsFollowItsTempo) {
    // The shipped sample song is written by our content generator at 100
    // beats a minute.
    const QString song = test::builtProgramDir() + QStringLiteral("/yinyuegeci/甜蜜蜜.mp3");
    ASSERT_TRUE(QFile::exists(song)) << song.toStdString();
    const SongRhythm r = songRhythmOf(song, cache);
    ASSERT_TRUE(r.readable);
    ASSERT_GE(r.beats.size(), 40u);
    // The grid's phase from the beats heard (their circular mean).
    const double beat = 0.6;
    double x = 0, y = 0;
    // Each beat becomes a unit vector at the angle 2π·t / 0.6, and summing them gives the grid's
    // phase without knowing the first beat. Beats at 0.1, 0.7 and 1.3 s all point the same way and
    // give first = 0.1.
    for (double t : r.beats) x += std::cos(2 * M_PI * t / beat), y += std::sin(2 * M_PI * t / beat);
    // Adding one beat before fmod keeps the phase in [0, 0.6) when atan2 returns a negative angle.
    const double first = std::fmod(std::atan2(y, x) / (2 * M_PI) * beat + beat, beat);
    EXPECT_GE(shareOnGrid(r.beats, beat, first, 0.040), 0.9);

    // An album on its beats: the templates change on them.
    importPhotos(5);
    main.table(QStringLiteral("ListView_daoru_yinyue")).addRow(audio::musicRowCells(1, song, 0));
    main.setText(kLengthField, kLengthByMusicOnBeat);
    const AlbumPlan plan = planAlbum(main, paths, FrameRenderer::kExtraFrames, cache);
    ASSERT_TRUE(plan.ok) << plan.error.toStdString();
    std::vector<double> starts;
    // Instance 0 opens the album, so only later starts are checked; (start + 1) / 25 turns a
    // 0-based timeline frame into the album frame's time in seconds.
    for (int i = 1; i < plan.timeline.instanceCount(); ++i) starts.push_back((plan.timeline.instanceStart(i) + 1) / 25.0);
    starts.push_back((plan.timeline.endingStart() + 1) / 25.0);
    EXPECT_GE(shareOnGrid(starts, beat, first, 0.040), 0.9);
    // The fitted album lasts as long as the song, within one frame.
    EXPECT_NEAR(plan.timeline.frameCount(), r.seconds * 25, 1.0);
}

TEST_F(FittedAlbumTest, AlbumLastsAsLongAsTheSongsAndStartsOnTheirBeats) {
    // Two songs in a row, six seconds a photo: the second's beats count
    // from where it starts, half a beat off the first's grid.
    for (int photos : {5, 20, 60}) {
        main.table(photos::kPhotoTable).clear();
        main.table(QStringLiteral("ListView_daoru_yinyue")).clear();
        importPhotos(photos);
        // With 5 photos the songs last 15 s and 19.25 s, 34.25 s in all or about 856 frames. The
        // second song's beats fall at 15.0, 15.5 s and so on, while the first's fall at 0.25, 0.75
        // s and so on.
        const double first = photos * 3.0, second = photos * 3.0 + 4.25;
        addSong(QStringLiteral("a%1.wav").arg(photos), clickTrack(first, 0.5, 0.25));
        addSong(QStringLiteral("b%1.wav").arg(photos), clickTrack(second, 0.5, 0.0));
        // Both music choices must give the same length; only the on-beat choice is checked for
        // starts on the beats.
        for (const QString& choice : {kLengthByMusic, kLengthByMusicOnBeat}) {
            main.setText(kLengthField, choice);
            const AlbumPlan plan = planAlbum(main, paths, FrameRenderer::kExtraFrames, cache);
            ASSERT_TRUE(plan.ok) << photos << " " << plan.error.toStdString();
            EXPECT_NEAR(plan.timeline.frameCount(), (first + second) * 25, 1) << photos;
            if (choice != kLengthByMusicOnBeat) continue;
            std::vector<double> starts;
            for (int i = 1; i < plan.timeline.instanceCount(); ++i)
                starts.push_back((plan.timeline.instanceStart(i) + 1) / 25.0);
            starts.push_back((plan.timeline.endingStart() + 1) / 25.0);
            // Both songs' beats lie on a quarter-second grid.
            EXPECT_GE(shareOnGrid(starts, 0.25, 0.0, 0.040), 0.9) << photos;
        }
    }
}

TEST_F(FittedAlbumTest, SongsThePhotosCannotFillAreRefusedWithTheCount) {
    importPhotos(2);
    // 240 s of music is more than two photos can fill.
    addSong(QStringLiteral("long.wav"), clickTrack(240, 0.5, 0.25));
    main.setText(kLengthField, kLengthByMusic);
    const AlbumPlan plan = planAlbum(main, paths, FrameRenderer::kExtraFrames, cache);
    EXPECT_FALSE(plan.ok);
    EXPECT_GT(plan.photosToAdd, 0);
    // The message carries the number of photos still needed.
    EXPECT_EQ(plan.error, QStringLiteral("相片太少，填不满音乐：请再添加 %1 张相片。").arg(plan.photosToAdd));
    // The production refuses it the same way, before any frame.
    Board production(QStringLiteral("TfrmMain"));
    FrameRenderer r(main, production, paths);
    EXPECT_FALSE(r.prepare());
    EXPECT_EQ(r.error(), plan.error);

    // An unreadable song, and no song at all.
    main.table(QStringLiteral("ListView_daoru_yinyue")).clear();
    // 5000 bytes of 'x' under an mp3 name make a song that cannot be read; the error must begin
    // with the unreadable-music wording.
    addSong(QStringLiteral("broken.mp3"), QByteArray(5000, 'x'));
    const AlbumPlan unreadable = planAlbum(main, paths, FrameRenderer::kExtraFrames, cache);
    EXPECT_FALSE(unreadable.ok);
    EXPECT_TRUE(unreadable.error.startsWith(QStringLiteral("无法读取音乐"))) << unreadable.error.toStdString();
    main.table(QStringLiteral("ListView_daoru_yinyue")).clear();
    // With the music length chosen and no songs left, the plan fails as well.
    EXPECT_FALSE(planAlbum(main, paths, FrameRenderer::kExtraFrames, cache).ok);
}

TEST_F(FittedAlbumTest, LengthDialogSaysHowManyPhotosToAddAndFollowsAnOpenedAlbum) {
    importPhotos(2);
    addSong(QStringLiteral("long.wav"), clickTrack(240, 0.5, 0.25));
    AlbumLengthDialog dialog(main, nullptr, &paths);
    auto* music = dialog.findChild<QRadioButton*>(QStringLiteral("suiRadioButton2"));
    auto* onBeat = dialog.findChild<QCheckBox*>(QStringLiteral("suiCheckBox_jiepai"));
    ASSERT_TRUE(music && onBeat);
    // The dialog opens on the photo length, so the on-beat box starts disabled.
    EXPECT_FALSE(onBeat->isEnabled());

    // Clicking the music choice writes kLengthByMusic to the board at once and enables the on-beat
    // box. The fit note then reports the shortfall, since two photos cannot fill 240 s.
    music->click();
    EXPECT_EQ(main.text(kLengthField), kLengthByMusic);
    EXPECT_FALSE(dialog.photoLengthChecked());
    EXPECT_TRUE(onBeat->isEnabled());
    EXPECT_TRUE(dialog.fitNote().startsWith(QStringLiteral("相片太少，填不满音乐：请再添加"))) << dialog.fitNote().toStdString();
    // Both music choices give the same summary; the on-beat choice has no summary text of its own.
    EXPECT_EQ(summarizeSettings(main).length, QStringLiteral("音乐为准"));
    onBeat->click();
    EXPECT_EQ(main.text(kLengthField), kLengthByMusicOnBeat);
    EXPECT_EQ(summarizeSettings(main).length, QStringLiteral("音乐为准"));

    dialog.findChild<QRadioButton*>(QStringLiteral("suiRadioButton1"))->click();
    EXPECT_EQ(main.text(kLengthField), kLengthByPhotos);
    EXPECT_TRUE(dialog.photoLengthChecked());
    EXPECT_FALSE(onBeat->isEnabled());
    EXPECT_EQ(summarizeSettings(main).length, QStringLiteral("相片为准"));

    // An album file that is opened brings its choice to the dialog.
    main.setText(kLengthField, kLengthByMusicOnBeat);
    EXPECT_TRUE(music->isChecked());
    EXPECT_TRUE(onBeat->isChecked());
    EXPECT_FALSE(dialog.photoLengthChecked());
}

TEST_F(FittedAlbumTest, SilenceHasNoBeatAndTheAlbumKeepsItsPhotoLength) {
    importPhotos(3);
    addSong(QStringLiteral("silence.wav"), clickTrack(30, 0, 0));
    main.setText(kLengthField, kLengthByMusicOnBeat);
    const AlbumPlan plan = planAlbum(main, paths, FrameRenderer::kExtraFrames, cache);
    ASSERT_TRUE(plan.ok);
    EXPECT_FALSE(plan.notice.isEmpty());
    EXPECT_FALSE(plan.timeline.fitted());
    // The plain photo length is 100 frames for each of the 3 photos plus kExtraFrames, so the
    // timeline is not fitted, and the notice says the beats were not used.
    EXPECT_EQ(plan.timeline.frameCount(), 3 * 100 + FrameRenderer::kExtraFrames);
}

TEST_F(FittedAlbumTest, FittedAlbumIsThePlainOneWithStillFramesAddedAndPreviewShowsIt) {
    importPhotos(2);
    int plainBudget = 0;
    const std::vector<QByteArray> plain = producedFrames(&plainBudget);
    // Two photos give two 100-frame templates plus 100 more frames, 300 in all.
    ASSERT_EQ(plainBudget, 300);

    addSong(QStringLiteral("click.wav"), clickTrack(16, 0.5, 0.25));
    main.setText(kLengthField, kLengthByMusicOnBeat);
    int budget = 0;
    const std::vector<QByteArray> fitted = producedFrames(&budget);
    // 16 s at 25 frames a second is 400 frames, 100 more than the plain album.
    ASSERT_EQ(budget, 400);
    ASSERT_EQ(int(fitted.size()), budget + 1);
    const AlbumPlan plan = planAlbum(main, paths, FrameRenderer::kExtraFrames, cache);
    ASSERT_TRUE(plan.ok);
    const AlbumTimeline& t = plan.timeline;
    ASSERT_TRUE(t.fitted());
    // The plain album's timeline, two 100-frame instances and the extra frames, is built here to
    // find the plain frame for each fitted one.
    const AlbumTimeline plainTimeline(std::vector<int>{100, 100}, FrameRenderer::kExtraFrames);

    // Every fitted frame is a plain frame of the same template, in order;
    // where the fitted one shows a movie frame again, the picture is the same.
    int repeated = 0;
    for (int n = 1; n <= budget; ++n) {
        // locate takes a 0-based index, so album frame n is looked up at n − 1.
        const AlbumTimeline::Place p = t.locate(n - 1);
        // A negative instance is treated as the ending, which is index 2 in the plain timeline.
        const int instance = p.instance < 0 ? 2 : p.instance;
        const int plainStart = instance < 2 ? plainTimeline.instanceStart(instance) : plainTimeline.endingStart();
        // The plain album's frame showing the same movie frame.
        const int plainLocal = p.templateFrame == 0 ? 0 : p.templateFrame + 1;
        const int plainFrame = std::min(plainStart + plainLocal + 1, plainBudget);
        ASSERT_EQ(fitted[size_t(n)], plain[size_t(plainFrame)])
            << "album frame " << n << " instance " << p.instance << " movie frame " << p.templateFrame;
        // Counts frames equal to the frame before; with 100 more frames than the plain album, at
        // least 100 such repeats must show.
        if (n > 1 && fitted[size_t(n)] == fitted[size_t(n - 1)]) ++repeated;
    }
    EXPECT_GE(repeated, budget - plainBudget);
    // The preview draws the fitted album.
    auto preview = source();
    ASSERT_EQ(preview->frameCount(), budget);
    // Samples the first instance, the start and middle of the second, the ending and the last
    // frame. render(n) takes album frame numbers directly, matching fitted[n].
    for (int n : {1, 2, 40, 99, t.instanceStart(1), t.instanceStart(1) + 1, t.instanceStart(1) + 50, t.endingStart() + 1,
                  budget - 1}) {
        const QImage* picture = preview->render(n);
        ASSERT_NE(picture, nullptr) << n;
        EXPECT_EQ(pixelHash(*picture), fitted[size_t(n)]) << "album frame " << n;
    }
}

}  // namespace kvm
